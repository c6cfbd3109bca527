#include "scroll_detect.h"

#include <algorithm>
#include <bit>
#include <climits>

namespace console::terminal {
namespace {

// The text bytes of drawing the row with keys `want` over the row with
// keys `have`: the cells that differ, at their UTF-8 length (moves and
// colours come on top, about alike with and without a shift). Branch-free,
// so that the compiler can take several cells a step.
int RowCost(const std::uint32_t* want, const std::uint32_t* have) {
  int cost = 0;
  for (int column = 0; column < kColumns; ++column)
    cost += want[column] != have[column] ? static_cast<int>(want[column] & 3) + 1 : 0;
  return cost;
}

// The background a line that comes in is filled with: the new row's own,
// read in its middle (a window's border may differ at its edges).
std::uint32_t RowBackground(const ScreenImage& wanted, int row) { return wanted.Row(row)[kColumns / 2].background; }

constexpr int kCandidates = 3;  // distances looked at closely, by votes

// Row hashes and, for each, the rows (a bit each) that have it: an open
// table twice as large as a screen's rows, so a probe rarely goes on.
class RowsByHash {
 public:
  void Add(std::uint64_t hash, int row) {
    Slot& slot = slots_[Place(hash)];
    slot.hash = hash;
    slot.rows |= 1u << row;
  }
  std::uint32_t Rows(std::uint64_t hash) const { return slots_[Place(hash)].rows; }

 private:
  static constexpr int kSlots = 64;
  struct Slot {
    std::uint64_t hash = 0;
    std::uint32_t rows = 0;  // none: the slot is free
  };
  // The hash's slot, or the free one where it would go.
  std::size_t Place(std::uint64_t hash) const {
    std::size_t at = static_cast<std::size_t>((hash * 0x9E3779B97F4A7C15ull) >> 58);
    while (slots_[at].rows != 0 && slots_[at].hash != hash) at = (at + 1) % kSlots;
    return at;
  }
  std::array<Slot, kSlots> slots_{};
};

}  // namespace

int BandSearch::Find(const ScreenImage& shown, const ScreenImage& wanted, IncomingLines incoming,
                     VerticalShift* shifts, int most) {
  shown_ = &shown;
  wanted_ = &wanted;
  incoming_ = incoming;
  for (int row = 0; row < kRows; ++row) {
    source_[row] = {row, 0};
    hashes_[row] = shown.Hash(row);
  }
  if (DifferingRows() < 2) return 0;
  known_.fill(0);
  lines_ = 0;
  int found = 0;
  while (found < most) {
    // Another band needs rows that two frames show differently, and one
    // left over (the line a scroll brought in) is no band.
    if (found > 0 && DifferingRows() < 2) break;
    const VerticalShift shift = FindOne();
    if (!shift) break;
    Apply(shift);
    shifts[found++] = shift;
  }
  return found;
}

int BandSearch::DifferingRows() const {
  int differing = 0;
  for (int row = 0; row < kRows; ++row) differing += hashes_[row] != wanted_->Hash(row);
  return differing;
}

int BandSearch::Cost(int row, const Source& source) {
  if (source.row >= 0) {
    std::int32_t& cost = cost_[row][source.row];
    const std::uint32_t bit = 1u << source.row;
    if ((known_[row] & bit) == 0) {
      cost = RowCost(Wanted(row), shown_->Keys(source.row));
      known_[row] |= bit;
    }
    return cost;
  }
  if (source.row == kUnknownLine) return RowCost(Wanted(row), LineKeys(kUnknownCell));
  if (source.background == RowBackground(*wanted_, row)) return OwnBlankCost(row);
  return RowCost(Wanted(row), LineKeys(BlankCell(source.background)));
}

// A line brought in blank in the row's own background.
int BandSearch::OwnBlankCost(int row) {
  int cost = wanted_->BlankCost(row);
  if (cost < 0) {
    cost = RowCost(Wanted(row), LineKeys(BlankCell(RowBackground(*wanted_, row))));
    wanted_->SetBlankCost(row, cost);
  }
  return cost;
}

const std::uint32_t* BandSearch::LineKeys(const ShownCell& cell) {
  for (int line = 0; line < lines_; ++line)
    if (lineCells_[line] == cell) return lineKeys_[line].data();
  const int line = lines_ < kLines ? lines_++ : kLines - 1;
  lineCells_[line] = cell;
  for (int column = 0; column < kColumns; ++column) lineKeys_[line][column] = CellKey(cell, column);
  return lineKeys_[line].data();
}

VerticalShift BandSearch::FindOne() {
  std::array<bool, kRows> differs{};
  for (int row = 0; row < kRows; ++row) differs[row] = hashes_[row] != wanted_->Hash(row);

  // A distance is worth a close look when it brings back the exact old
  // content of rows that changed. Hashes only: most frames end here.
  // The shown rows by hash first, so each changed row finds its matches
  // in a lookup rather than a pass over every row.
  RowsByHash shownByHash;
  for (int row = 0; row < kRows; ++row) shownByHash.Add(hashes_[row], row);
  std::array<int, 2 * kMaxShift + 1> votes{};
  for (int row = 0; row < kRows; ++row) {
    if (!differs[row]) continue;
    for (std::uint32_t rows = shownByHash.Rows(wanted_->Hash(row)) & ~(1u << row); rows != 0; rows &= rows - 1)
      ++votes[std::countr_zero(rows) - row + kMaxShift];
  }
  // The runners-up only when they are near the leader: a few blank rows
  // match at many distances and are not worth weighing.
  std::array<int, kCandidates> candidates{};
  int leaderVotes = 0;
  for (int& candidate : candidates) {
    int pick = 0;
    for (int lines = 1; lines <= kMaxShift; ++lines)
      for (int distance : {lines, -lines})
        if (votes[distance + kMaxShift] > (pick == 0 ? 0 : votes[pick + kMaxShift])) pick = distance;
    if (pick == 0 || 2 * votes[pick + kMaxShift] < leaderVotes) break;
    if (leaderVotes == 0) leaderVotes = votes[pick + kMaxShift];
    candidate = pick;
    votes[pick + kMaxShift] = 0;
  }
  VerticalShift best;
  if (candidates[0] == 0) return best;

  std::array<int, kRows> stay{};  // each row's cost without a shift
  int changed = 0;
  for (int row = 0; row < kRows; ++row) {
    if (!differs[row]) continue;
    stay[row] = Cost(row, source_[row]);
    changed += stay[row];
  }
  if (changed <= kShiftOverheadBytes) return best;

  // Per row, summed from the top: what a line brought in there saves, and
  // (for each distance) what the content moved there from row + lines saves.
  std::array<int, kRows + 1> blankSum{};
  for (int row = 0; row < kRows; ++row) {
    const int incoming = incoming_.kind == IncomingLines::Unknown      ? Cost(row, Source{kUnknownLine, 0})
                         : incoming_.kind == IncomingLines::Background ? Cost(row, Source{kBlankLine, incoming_.background})
                                                                       : OwnBlankCost(row);
    blankSum[row + 1] = blankSum[row] + stay[row] - incoming;
  }
  for (int lines : candidates) {
    if (lines == 0) break;
    const int count = lines > 0 ? lines : -lines;
    std::array<int, kRows + 1> movedSum{};
    for (int row = 0; row < kRows; ++row) {
      const int from = row + lines;
      int moved = 0;
      if (from >= 0 && from < kRows)
        moved = stay[row] - (wanted_->Hash(row) == hashes_[from] ? 0 : Cost(row, source_[from]));
      movedSum[row + 1] = movedSum[row] + moved;
    }
    // A band [top, bottom] saves what its moved rows and its new lines do:
    // lines come in at the bottom when moving up, at the top when down, so
    // the saving parts into one term of the bottom less one of the top,
    // byBottom[bottom] - byTop[top], for any bottom >= top + count.
    std::array<int, kRows> byBottom{}, byTop{};
    for (int row = 0; row < kRows; ++row) {
      if (lines > 0) {
        if (row >= count) byBottom[row] = movedSum[row - count + 1] + blankSum[row + 1] - blankSum[row - count + 1];
        byTop[row] = movedSum[row];
      } else {
        byBottom[row] = movedSum[row + 1];
        if (row + count < kRows) byTop[row] = movedSum[row + count] - blankSum[row + count] + blankSum[row];
      }
    }
    // The best bottom from each row down, then the best band, the first in
    // the order of top and then bottom among equals (as a walk over every
    // band would keep it).
    std::array<int, kRows + 1> bestBelow{};
    bestBelow[kRows] = INT_MIN;
    for (int row = kRows - 1; row >= count; --row) bestBelow[row] = std::max(bestBelow[row + 1], byBottom[row]);
    int top = -1, saved = INT_MIN;
    for (int t = 0; t + count < kRows; ++t)
      if (bestBelow[t + count] - byTop[t] > saved) {
        saved = bestBelow[t + count] - byTop[t];
        top = t;
      }
    if (saved > kShiftOverheadBytes && saved > best.savedBytes) {
      int bottom = top + count;
      while (byBottom[bottom] - byTop[top] != saved) ++bottom;
      const int firstNew = lines > 0 ? bottom - count + 1 : top;
      const std::uint32_t background =
          incoming_.kind == IncomingLines::Background ? incoming_.background : RowBackground(*wanted_, firstNew);
      best = {top, bottom, lines, background, saved};
    }
  }
  return best;
}

void BandSearch::Apply(const VerticalShift& shift) {
  if (!shift) return;
  const bool unknown = incoming_.kind == IncomingLines::Unknown;
  const Source incoming = unknown ? Source{kUnknownLine, 0} : Source{kBlankLine, shift.background};
  const std::uint64_t incomingHash = HashLine(unknown ? kUnknownCell : BlankCell(shift.background));
  TurnBand(source_, shift);
  TurnBand(hashes_, shift);
  for (int row = shift.FirstNewLine(); row < shift.FirstNewLine() + shift.Count(); ++row) {
    source_[row] = incoming;
    hashes_[row] = incomingHash;
  }
}

}  // namespace console::terminal
