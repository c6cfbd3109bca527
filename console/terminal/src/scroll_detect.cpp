#include "terminal/scroll_detect.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

#include "console/cp437.h"

namespace console::terminal {
namespace {

const ShownCell* RowOf(const ShownScreen& screen, int row) { return screen.data() + row * kColumns; }

std::uint64_t BlankRowHash(std::uint32_t background) {
  const ShownCell blank = BlankCell(background);
  std::uint64_t hash = 0;
  for (int column = 0; column < kColumns; ++column) hash += HashPart(blank, column);
  return hash;
}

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

constexpr ShownCell kUnknownCell{0xFFFFFFFF, 0xFFFFFFFF, 0, false};

// The background a line that comes in is filled with: the new row's own,
// read in its middle (a window's border may differ at its edges).
std::uint32_t RowBackground(const ShownScreen& wanted, int row) {
  return RowOf(wanted, row)[kColumns / 2].background;
}

constexpr int kCandidates = 3;  // distances looked at closely, by votes

// Moves the rows of `shift`'s band as the terminal's scroll moves them,
// `fill` in the lines it brings in.
template <typename Rows, typename Fill>
void ShiftBand(Rows& rows, const VerticalShift& shift, const Fill& fill) {
  const int count = shift.lines > 0 ? shift.lines : -shift.lines;
  auto top = rows.begin() + shift.top, end = rows.begin() + shift.bottom + 1;
  if (shift.lines > 0) {
    std::copy(top + count, end, top);
    std::fill(end - count, end, fill);
  } else {
    std::copy_backward(top, end - count, end);
    std::fill(top, top + count, fill);
  }
}

}  // namespace

std::uint64_t HashRow(const ShownCell* row) {
  std::uint64_t hash = 0;
  for (int column = 0; column < kColumns; ++column) hash += HashPart(row[column], column);
  return hash;
}

std::uint64_t HashRow(const ShownCell* row, std::uint32_t* keys) {
  std::uint64_t hash = 0;
  for (int column = 0; column < kColumns; ++column) {
    const std::uint64_t part = HashPart(row[column], column);
    hash += part;
    keys[column] = KeyOfPart(part, row[column].glyph);
  }
  return hash;
}

void HashRows(const ShownScreen& screen, RowHashes& hashes) {
  for (int row = 0; row < kRows; ++row) hashes[row] = HashRow(RowOf(screen, row));
}

const std::uint32_t* RowKeys::Row(const ShownCell* cells, int row) {
  std::uint32_t* keys = keys_.data() + row * kColumns;
  if ((known_ & (1u << row)) == 0) {
    for (int column = 0; column < kColumns; ++column) keys[column] = CellKey(cells[column], column);
    known_ |= 1u << row;
  }
  return keys;
}

void RowKeys::Copy(int to, const RowKeys& from, int fromRow) {
  const int blank = from.BlankCost(fromRow);
  if ((from.known_ & (1u << fromRow)) == 0) {
    Forget(to);
  } else {
    std::copy_n(from.keys_.begin() + fromRow * kColumns, kColumns, keys_.begin() + to * kColumns);
    known_ |= 1u << to;
  }
  if (blank >= 0) SetBlankCost(to, blank);
}

void RowKeys::Apply(const VerticalShift& shift) {
  if (!shift) return;
  const int count = shift.lines > 0 ? shift.lines : -shift.lines;
  const int moved = (shift.bottom - shift.top + 1 - count) * kColumns;
  const int to = shift.lines > 0 ? shift.top : shift.top + count;
  const int from = shift.lines > 0 ? shift.top + count : shift.top;
  // The moved rows' keys in one overlapping copy.
  std::memmove(keys_.data() + to * kColumns, keys_.data() + from * kColumns, static_cast<std::size_t>(moved) * 4);
  // Rows first to last when they move up, last to first when down, so
  // that each blank cost is read before its place is written.
  std::uint32_t known = known_, blankKnown = blankKnown_;
  const int step = shift.lines > 0 ? 1 : -1;
  for (int row = shift.lines > 0 ? shift.top : shift.bottom; row >= shift.top && row <= shift.bottom; row += step) {
    const int source = row + shift.lines;
    const bool inside = source >= shift.top && source <= shift.bottom;
    const bool kept = inside && (known_ & (1u << source)) != 0;
    known = kept ? known | (1u << row) : known & ~(1u << row);
    const bool blankKept = inside && (blankKnown_ & (1u << source)) != 0;
    blankKnown = blankKept ? blankKnown | (1u << row) : blankKnown & ~(1u << row);
    if (blankKept) blankCost_[row] = blankCost_[source];
  }
  known_ = known;
  blankKnown_ = blankKnown;
}

namespace {

// The band search over what the terminal shows as the shifts found so far
// leave it: each row is a row of `shown`, a line scrolled in blank, or one
// scrolled in unknown. The cost of drawing a wanted row over a row of
// `shown` is worked out once a frame, however many bands ask for it.
static_assert(kRows <= 32, "a bit a row in one word");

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

class BandSearch {
 public:
  BandSearch(const ShownRows& shown, const RowHashes& shownHashes, RowKeys& shownKeys, const ShownScreen& wanted,
             const RowHashes& wantedHashes, RowKeys& wantedKeys, bool linesComeInUnknown)
      : shown_(shown), shownKeys_(shownKeys), wanted_(wanted), wantedHashes_(wantedHashes), wantedKeys_(wantedKeys),
        linesComeInUnknown_(linesComeInUnknown) {
    for (int row = 0; row < kRows; ++row) source_[row] = {row, 0};
    hashes_ = shownHashes;
    known_.fill(0);
  }

  int DifferingRows() const {
    int differing = 0;
    for (int row = 0; row < kRows; ++row) differing += hashes_[row] != wantedHashes_[row];
    return differing;
  }

  VerticalShift Find();
  void Apply(const VerticalShift& shift);

 private:
  // What a row of the terminal holds: a row of the shown screen (row >= 0),
  // a blank line in `background` (kBlankLine) or an unknown one (kUnknownLine).
  static constexpr int kBlankLine = -1, kUnknownLine = -2;
  struct Source {
    int row;
    std::uint32_t background;
  };

  const std::uint32_t* Wanted(int row) { return wantedKeys_.Row(RowOf(wanted_, row), row); }

  // Drawing wanted row `row` over what `source` holds.
  int Cost(int row, const Source& source) {
    if (source.row >= 0) {
      std::int32_t& cost = cost_[row][source.row];
      const std::uint32_t bit = 1u << source.row;
      if ((known_[row] & bit) == 0) {
        cost = RowCost(Wanted(row), shownKeys_.Row(shown_[source.row], source.row));
        known_[row] |= bit;
      }
      return cost;
    }
    if (source.row == kUnknownLine) return RowCost(Wanted(row), LineKeys(kUnknownCell));
    if (source.background == RowBackground(wanted_, row)) return OwnBlankCost(row);
    return RowCost(Wanted(row), LineKeys(BlankCell(source.background)));
  }
  // A line brought in blank in the row's own background.
  int OwnBlankCost(int row) {
    int cost = wantedKeys_.BlankCost(row);
    if (cost < 0) {
      cost = RowCost(Wanted(row), LineKeys(BlankCell(RowBackground(wanted_, row))));
      wantedKeys_.SetBlankCost(row, cost);
    }
    return cost;
  }
  // The keys of a line of `cell`, kept for the few such lines a frame asks
  // for (most rows share a background).
  const std::uint32_t* LineKeys(const ShownCell& cell) {
    for (int line = 0; line < lines_; ++line)
      if (lineCells_[line] == cell) return lineKeys_[line].data();
    const int line = lines_ < kLines ? lines_++ : kLines - 1;
    lineCells_[line] = cell;
    for (int column = 0; column < kColumns; ++column) lineKeys_[line][column] = CellKey(cell, column);
    return lineKeys_[line].data();
  }

  const ShownRows& shown_;
  RowKeys& shownKeys_;
  const ShownScreen& wanted_;
  const RowHashes& wantedHashes_;
  RowKeys& wantedKeys_;
  const bool linesComeInUnknown_;
  std::array<Source, kRows> source_;
  RowHashes hashes_;  // of the rows as the terminal shows them now
  // Worked out when their bit in known_ (a bit a row of the shown screen)
  // is set.
  std::array<std::array<std::int32_t, kRows>, kRows> cost_;
  std::array<std::uint32_t, kRows> known_;
  static constexpr int kLines = 4;
  std::array<ShownCell, kLines> lineCells_;
  std::array<std::array<std::uint32_t, kColumns>, kLines> lineKeys_;
  int lines_ = 0;
};

VerticalShift BandSearch::Find() {
  std::array<bool, kRows> differs{};
  for (int row = 0; row < kRows; ++row) differs[row] = hashes_[row] != wantedHashes_[row];

  // A distance is worth a close look when it brings back the exact old
  // content of rows that changed. Hashes only: most frames end here.
  // The shown rows by hash first, so each changed row finds its matches
  // in a lookup rather than a pass over every row.
  RowsByHash shownByHash;
  for (int row = 0; row < kRows; ++row) shownByHash.Add(hashes_[row], row);
  std::array<int, 2 * kMaxShift + 1> votes{};
  for (int row = 0; row < kRows; ++row) {
    if (!differs[row]) continue;
    for (std::uint32_t rows = shownByHash.Rows(wantedHashes_[row]) & ~(1u << row); rows != 0; rows &= rows - 1)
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
  for (int row = 0; row < kRows; ++row) blankSum[row + 1] = blankSum[row] + stay[row] - OwnBlankCost(row);
  for (int lines : candidates) {
    if (lines == 0) break;
    const int count = lines > 0 ? lines : -lines;
    std::array<int, kRows + 1> movedSum{};
    for (int row = 0; row < kRows; ++row) {
      const int from = row + lines;
      int moved = 0;
      if (from >= 0 && from < kRows)
        moved = stay[row] - (wantedHashes_[row] == hashes_[from] ? 0 : Cost(row, source_[from]));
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
      best = {top, bottom, lines, RowBackground(wanted_, firstNew), saved};
    }
  }
  return best;
}

void BandSearch::Apply(const VerticalShift& shift) {
  if (!shift) return;
  Source incoming{kBlankLine, shift.background};
  std::uint64_t incomingHash = BlankRowHash(shift.background);
  if (linesComeInUnknown_) {
    std::array<ShownCell, kColumns> unknown;
    unknown.fill(kUnknownCell);
    incoming = {kUnknownLine, 0};
    incomingHash = HashRow(unknown.data());
  }
  ShiftBand(source_, shift, incoming);
  ShiftBand(hashes_, shift, incomingHash);
}

}  // namespace

VerticalShift FindVerticalShift(const ShownScreen& shown, const ShownScreen& wanted) {
  RowHashes shownHashes, wantedHashes;
  HashRows(shown, shownHashes);
  HashRows(wanted, wantedHashes);
  RowKeys shownKeys, wantedKeys;
  ShownRows rows;
  for (int row = 0; row < kRows; ++row) rows[row] = RowOf(shown, row);
  return BandSearch(rows, shownHashes, shownKeys, wanted, wantedHashes, wantedKeys, false).Find();
}

int FindVerticalShifts(const ShownRows& shown, const RowHashes& shownHashes, RowKeys& shownKeys,
                       const ShownScreen& wanted, const RowHashes& wantedHashes, RowKeys& wantedKeys,
                       bool linesComeInUnknown, VerticalShift* shifts, int most) {
  int differing = 0;
  for (int row = 0; row < kRows; ++row) differing += shownHashes[row] != wantedHashes[row];
  if (differing < 2) return 0;
  BandSearch search(shown, shownHashes, shownKeys, wanted, wantedHashes, wantedKeys, linesComeInUnknown);
  int found = 0;
  while (found < most) {
    // Another band needs rows that two frames show differently, and one
    // left over (the line a scroll brought in) is no band.
    if (found > 0 && search.DifferingRows() < 2) break;
    const VerticalShift shift = search.Find();
    if (!shift) break;
    search.Apply(shift);
    shifts[found++] = shift;
  }
  return found;
}

void ApplyVerticalShift(ShownScreen& screen, const VerticalShift& shift) {
  if (!shift) return;
  const int count = shift.lines > 0 ? shift.lines : -shift.lines;
  ShownCell* top = screen.data() + shift.top * kColumns;
  ShownCell* end = screen.data() + (shift.bottom + 1) * kColumns;
  const int moved = count * kColumns;
  if (shift.lines > 0) {
    std::copy(top + moved, end, top);
    std::fill(end - moved, end, BlankCell(shift.background));
  } else {
    std::copy_backward(top, end - moved, end);
    std::fill(top, top + moved, BlankCell(shift.background));
  }
}

void ApplyVerticalShift(RowHashes& hashes, const VerticalShift& shift) {
  if (!shift) return;
  ShiftBand(hashes, shift, BlankRowHash(shift.background));
}

}  // namespace console::terminal
