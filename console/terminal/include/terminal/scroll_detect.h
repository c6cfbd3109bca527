// Finds a band of whole rows that the new frame shows moved up or down
// against what the terminal shows now, so a scroll region can move them
// there instead of the rows being drawn again. A pure function of the two
// screens (and their row hashes): no state, no allocation.
#pragma once

#include <array>
#include <cstdint>

#include "console/cell.h"
#include "terminal/shown_cell.h"

namespace console::terminal {

struct VerticalShift {
  int top = 0, bottom = -1;  // rows of the band, inclusive
  // Positive: the band's content moves up by `lines` (new lines come in at
  // the bottom); negative: down (new lines at the top). 0: no shift.
  int lines = 0;
  std::uint32_t background = 0;  // what the lines that come in are filled with
  int savedBytes = 0;            // the estimate that chose this shift
  explicit operator bool() const { return lines != 0; }
};

// The farthest shift looked for.
inline constexpr int kMaxShift = kRows - 1;

// About what setting the region, scrolling, resetting the region and the
// background cost, with the cursor move that the reset makes necessary.
inline constexpr int kShiftOverheadBytes = 24;

// One hash a row: rows with equal hashes are compared cell by cell
// before they count as equal.
using RowHashes = std::array<std::uint64_t, kRows>;
std::uint64_t HashRow(const ShownCell* row);
void HashRows(const ShownScreen& screen, RowHashes& hashes);

// The shift (band and distance) that saves the most cell bytes when the
// terminal shows `shown` and should show `wanted`; no shift when none
// saves more than kShiftOverheadBytes.
VerticalShift FindVerticalShift(const ShownScreen& shown, const ShownScreen& wanted);
// The same with the rows already hashed.
VerticalShift FindVerticalShift(const ShownScreen& shown, const RowHashes& shownHashes,
                                const ShownScreen& wanted, const RowHashes& wantedHashes);

// `screen` as the terminal shows it after `shift`.
void ApplyVerticalShift(ShownScreen& screen, const VerticalShift& shift);
// Its row hashes likewise.
void ApplyVerticalShift(RowHashes& hashes, const VerticalShift& shift);

}  // namespace console::terminal
