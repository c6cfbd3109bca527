#include "terminal/scroll_detect.h"

#include <algorithm>
#include <cstring>

#include "console/cp437.h"

namespace console::terminal {
namespace {

const ShownCell* RowOf(const ShownScreen& screen, int row) { return screen.data() + row * kColumns; }

std::uint64_t BlankRowHash(std::uint32_t background) {
  std::array<ShownCell, kColumns> row;
  row.fill(BlankCell(background));
  return HashRow(row.data());
}

// The text bytes of drawing `wanted`'s row over `from`'s row `fromRow`:
// the cells that differ, at their UTF-8 length (moves and colours come on
// top, about alike with and without a shift).
// Each glyph's UTF-8 length, looked up rather than worked out: the band
// search asks for thousands a frame.
constexpr std::array<std::uint8_t, 256> kUtf8Lengths = [] {
  std::array<std::uint8_t, 256> lengths{};
  for (int glyph = 0; glyph < 256; ++glyph)
    lengths[static_cast<std::size_t>(glyph)] = static_cast<std::uint8_t>(Cp437Utf8Length(static_cast<std::uint8_t>(glyph)));
  return lengths;
}();

int RowCost(const ShownScreen& wanted, int row, const ShownScreen& from, int fromRow) {
  const ShownCell* want = RowOf(wanted, row);
  const ShownCell* have = RowOf(from, fromRow);
  int cost = 0;
  for (int column = 0; column < kColumns; ++column)
    if (!SameCell(want[column], have[column])) cost += kUtf8Lengths[want[column].glyph];
  return cost;
}

int BlankRowCost(const ShownScreen& wanted, int row, std::uint32_t background) {
  const ShownCell* want = RowOf(wanted, row);
  const ShownCell blank = BlankCell(background);
  int cost = 0;
  for (int column = 0; column < kColumns; ++column)
    if (!(want[column] == blank)) cost += kUtf8Lengths[want[column].glyph];
  return cost;
}

// The background a line that comes in is filled with: the new row's own,
// read in its middle (a window's border may differ at its edges).
std::uint32_t RowBackground(const ShownScreen& wanted, int row) {
  return RowOf(wanted, row)[kColumns / 2].background;
}

constexpr int kCandidates = 3;  // distances looked at closely, by votes

}  // namespace

std::uint64_t HashRow(const ShownCell* row) {
  // Each cell (its colours as one word, glyph and blink as another) mixed
  // with its column on its own and the results added: no chain from cell
  // to cell, one multiplication a cell.
  std::uint64_t hash = 0;
  for (int column = 0; column < kColumns; ++column) {
    std::uint64_t colours;
    std::uint16_t rest;
    std::memcpy(&colours, &row[column].foreground, 8);
    std::memcpy(&rest, &row[column].glyph, 2);
    std::uint64_t value = (colours ^ (std::uint64_t{rest} << 48 | std::uint64_t{rest} << 24)) +
                          static_cast<std::uint64_t>(column) * 0x9E3779B97F4A7C15ull;
    value *= 0xBF58476D1CE4E5B9ull;
    hash += value ^ (value >> 31);
  }
  return hash;
}

void HashRows(const ShownScreen& screen, RowHashes& hashes) {
  for (int row = 0; row < kRows; ++row) hashes[row] = HashRow(RowOf(screen, row));
}

VerticalShift FindVerticalShift(const ShownScreen& shown, const ShownScreen& wanted) {
  RowHashes shownHashes, wantedHashes;
  HashRows(shown, shownHashes);
  HashRows(wanted, wantedHashes);
  return FindVerticalShift(shown, shownHashes, wanted, wantedHashes);
}

VerticalShift FindVerticalShift(const ShownScreen& shown, const RowHashes& shownHashes,
                                const ShownScreen& wanted, const RowHashes& wantedHashes) {
  // Equal hashes count as equal rows here: this only estimates, and the
  // renderer compares every cell it may leave out.
  std::array<bool, kRows> differs{};
  for (int row = 0; row < kRows; ++row) differs[row] = shownHashes[row] != wantedHashes[row];

  // A distance is worth a close look when it brings back the exact old
  // content of rows that changed. Hashes only: most frames end here.
  std::array<int, 2 * kMaxShift + 1> votes{};
  for (int row = 0; row < kRows; ++row) {
    if (!differs[row]) continue;
    for (int from = 0; from < kRows; ++from)
      if (from != row && wantedHashes[row] == shownHashes[from]) ++votes[from - row + kMaxShift];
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
    stay[row] = RowCost(wanted, row, shown, row);
    changed += stay[row];
  }
  if (changed <= kShiftOverheadBytes) return best;

  // Per row, summed from the top: what a line brought in there saves, and
  // (for each distance) what the content moved there from row + lines saves.
  std::array<int, kRows + 1> blankSum{};
  std::uint32_t hashedBackground = 0;
  std::uint64_t blankHash = BlankRowHash(hashedBackground);
  for (int row = 0; row < kRows; ++row) {
    const std::uint32_t background = RowBackground(wanted, row);
    if (background != hashedBackground) {
      hashedBackground = background;
      blankHash = BlankRowHash(background);
    }
    const int blank = wantedHashes[row] == blankHash ? 0 : BlankRowCost(wanted, row, background);
    blankSum[row + 1] = blankSum[row] + stay[row] - blank;
  }
  for (int lines : candidates) {
    if (lines == 0) break;
    const int count = lines > 0 ? lines : -lines;
    std::array<int, kRows + 1> movedSum{};
    for (int row = 0; row < kRows; ++row) {
      const int from = row + lines;
      int moved = 0;
      if (from >= 0 && from < kRows)
        moved = stay[row] - (wantedHashes[row] == shownHashes[from] ? 0 : RowCost(wanted, row, shown, from));
      movedSum[row + 1] = movedSum[row] + moved;
    }
    for (int top = 0; top + count < kRows; ++top) {
      for (int bottom = top + count; bottom < kRows; ++bottom) {
        // Lines come in at the bottom when moving up, at the top when down.
        const int firstNew = lines > 0 ? bottom - count + 1 : top;
        const int firstMoved = lines > 0 ? top : top + count;
        const int lastMoved = firstMoved + (bottom - top - count);
        const int saved = movedSum[lastMoved + 1] - movedSum[firstMoved] +
                          blankSum[firstNew + count] - blankSum[firstNew];
        if (saved > kShiftOverheadBytes && saved > best.savedBytes) {
          best = {top, bottom, lines, RowBackground(wanted, firstNew), saved};
        }
      }
    }
  }
  return best;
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
  const int count = shift.lines > 0 ? shift.lines : -shift.lines;
  const std::uint64_t blank = BlankRowHash(shift.background);
  auto top = hashes.begin() + shift.top, end = hashes.begin() + shift.bottom + 1;
  if (shift.lines > 0) {
    std::copy(top + count, end, top);
    std::fill(end - count, end, blank);
  } else {
    std::copy_backward(top, end - count, end);
    std::fill(top, top + count, blank);
  }
}

}  // namespace console::terminal
