#include "terminal/scroll_detect.h"

#include <algorithm>

#include "console/cp437.h"

namespace console::terminal {
namespace {

const ShownCell* RowOf(const ShownScreen& screen, int row) { return screen.data() + row * kColumns; }

bool RowsEqual(const ShownScreen& a, int rowA, const ShownScreen& b, int rowB) {
  return std::equal(RowOf(a, rowA), RowOf(a, rowA) + kColumns, RowOf(b, rowB));
}

// The text bytes of drawing `wanted`'s row over `from`'s row `fromRow`:
// the cells that differ, at their UTF-8 length (moves and colours come on
// top, about alike with and without a shift).
int RowCost(const ShownScreen& wanted, int row, const ShownScreen& from, int fromRow) {
  const ShownCell* want = RowOf(wanted, row);
  const ShownCell* have = RowOf(from, fromRow);
  int cost = 0;
  for (int column = 0; column < kColumns; ++column)
    if (!(want[column] == have[column])) cost += Cp437Utf8Length(want[column].glyph);
  return cost;
}

int BlankRowCost(const ShownScreen& wanted, int row, std::uint32_t background) {
  const ShownCell* want = RowOf(wanted, row);
  const ShownCell blank = BlankCell(background);
  int cost = 0;
  for (int column = 0; column < kColumns; ++column)
    if (!(want[column] == blank)) cost += Cp437Utf8Length(want[column].glyph);
  return cost;
}

// The background a line that comes in is filled with: the new row's own,
// read in its middle (a window's border may differ at its edges).
std::uint32_t RowBackground(const ShownScreen& wanted, int row) {
  return RowOf(wanted, row)[kColumns / 2].background;
}

constexpr int kCandidates = 3;  // distances looked at closely, by votes

}  // namespace

VerticalShift FindVerticalShift(const ShownScreen& shown, const ShownScreen& wanted) {
  std::array<int, kRows> stay{};  // each row's cost without a shift
  int changed = 0;
  for (int row = 0; row < kRows; ++row) {
    stay[row] = RowCost(wanted, row, shown, row);
    changed += stay[row];
  }
  VerticalShift best;
  if (changed <= kShiftOverheadBytes) return best;

  // A distance is worth a close look when it brings back the exact old
  // content of rows that changed.
  std::array<int, 2 * kMaxShift + 1> votes{};
  for (int row = 0; row < kRows; ++row) {
    if (stay[row] == 0) continue;
    for (int from = 0; from < kRows; ++from)
      if (from != row && RowsEqual(wanted, row, shown, from)) ++votes[from - row + kMaxShift];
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

  if (candidates[0] == 0) return best;

  // Per row, summed from the top: what a line brought in there saves, and
  // (for each distance) what the content moved there from row + lines saves.
  std::array<int, kRows + 1> blankSum{};
  for (int row = 0; row < kRows; ++row)
    blankSum[row + 1] = blankSum[row] + stay[row] - BlankRowCost(wanted, row, RowBackground(wanted, row));
  for (int lines : candidates) {
    if (lines == 0) break;
    const int count = lines > 0 ? lines : -lines;
    std::array<int, kRows + 1> movedSum{};
    for (int row = 0; row < kRows; ++row) {
      const int from = row + lines;
      const int moved = from >= 0 && from < kRows ? stay[row] - RowCost(wanted, row, shown, from) : 0;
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

}  // namespace console::terminal
