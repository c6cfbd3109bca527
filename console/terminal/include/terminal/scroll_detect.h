// Finds a band of whole rows that the new frame shows moved up or down
// against what the terminal shows now, so a scroll region can move them
// there instead of the rows being drawn again. A pure function of the two
// screens (and their row hashes): no state, no allocation.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "console/cell.h"
#include "console/cp437.h"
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

// One cell's part of HashRow: a row's hash is the sum of its cells' parts
// (each its colours as one word, glyph and blink as another, mixed with
// its column on its own: no chain from cell to cell, one multiplication a
// cell), so a row with a few cells changed has its hash mended.
inline std::uint64_t HashPart(const ShownCell& cell, int column) {
  std::uint64_t colours;
  std::uint16_t rest;
  std::memcpy(&colours, &cell.foreground, 8);
  std::memcpy(&rest, &cell.glyph, 2);
  std::uint64_t value = (colours ^ (std::uint64_t{rest} << 48 | std::uint64_t{rest} << 24)) +
                        static_cast<std::uint64_t>(column) * 0x9E3779B97F4A7C15ull;
  value *= 0xBF58476D1CE4E5B9ull;
  return value ^ (value >> 31);
}
void HashRows(const ShownScreen& screen, RowHashes& hashes);

// One word a cell, for the band search's estimates: equal cells in a
// column have equal keys, unequal ones almost never (it only estimates;
// the renderer compares every cell it leaves out). A key is the cell's
// HashPart cut to a word, so the pass that hashes a row has its keys too;
// the low two bits hold the glyph's UTF-8 length less one, so a row's cost
// is read from the keys alone.
inline constexpr std::array<std::uint8_t, 256> kUtf8LengthLess1 = [] {
  std::array<std::uint8_t, 256> lengths{};
  for (int glyph = 0; glyph < 256; ++glyph)
    lengths[static_cast<std::size_t>(glyph)] = static_cast<std::uint8_t>(Cp437Utf8Length(static_cast<std::uint8_t>(glyph)) - 1);
  return lengths;
}();
inline std::uint32_t KeyOfPart(std::uint64_t part, std::uint8_t glyph) {
  return (static_cast<std::uint32_t>(part >> 32) & ~3u) | kUtf8LengthLess1[glyph];
}
inline std::uint32_t CellKey(const ShownCell& cell, int column) { return KeyOfPart(HashPart(cell, column), cell.glyph); }

// HashRow that also writes the row's keys into `keys`.
std::uint64_t HashRow(const ShownCell* row, std::uint32_t* keys);

class RowKeys {
 public:
  const std::uint32_t* Row(const ShownCell* cells, int row);  // `cells`: that row's
  // The row's keys, for the caller to write (known from now on).
  std::uint32_t* Set(int row) {
    known_ |= 1u << row;
    blankKnown_ &= ~(1u << row);
    return keys_.data() + row * kColumns;
  }
  // The row's keys, or null when not worked out (a mended row's, then).
  std::uint32_t* IfKnown(int row) { return (known_ >> row & 1) != 0 ? keys_.data() + row * kColumns : nullptr; }
  void Forget(int row) { known_ &= ~(1u << row); blankKnown_ &= ~(1u << row); }
  void ForgetAll() { known_ = blankKnown_ = 0; }
  // What drawing the row over a blank line in its own background costs,
  // kept with its keys; -1: not worked out yet.
  int BlankCost(int row) const { return (blankKnown_ >> row & 1) != 0 ? blankCost_[row] : -1; }
  void SetBlankCost(int row, int cost) {
    blankCost_[row] = cost;
    blankKnown_ |= 1u << row;
  }
  // Row `to` now shows what `from`'s row `fromRow` does.
  void Copy(int to, const RowKeys& from, int fromRow);
  // The screen's rows moved by `shift`; the lines it brings in unknown.
  void Apply(const VerticalShift& shift);

 private:
  static_assert(kRows <= 32, "a bit a row in one word");
  std::array<std::uint32_t, kCellCount> keys_;
  std::uint32_t known_ = 0;
  std::array<std::int32_t, kRows> blankCost_;
  std::uint32_t blankKnown_ = 0;
};

// The shift (band and distance) that saves the most cell bytes when the
// terminal shows `shown` and should show `wanted`; no shift when none
// saves more than kShiftOverheadBytes.
VerticalShift FindVerticalShift(const ShownScreen& shown, const ShownScreen& wanted);

// Each row of a screen, where it is kept.
using ShownRows = std::array<const ShownCell*, kRows>;

// Up to `most` shifts into `shifts`, each found on the screen as the ones
// before it leave it, as long as each saves more than its overhead and at
// least two rows differ; returns how many. `linesComeInUnknown`: the lines
// a scroll brings in are taken to show anything (a terminal wider than the
// screen leaves them in its default background), not blanks.
int FindVerticalShifts(const ShownRows& shown, const RowHashes& shownHashes, RowKeys& shownKeys,
                       const ShownScreen& wanted, const RowHashes& wantedHashes, RowKeys& wantedKeys,
                       bool linesComeInUnknown, VerticalShift* shifts, int most);

// `screen` as the terminal shows it after `shift`.
void ApplyVerticalShift(ShownScreen& screen, const VerticalShift& shift);
// Its row hashes likewise.
void ApplyVerticalShift(RowHashes& hashes, const VerticalShift& shift);

}  // namespace console::terminal
