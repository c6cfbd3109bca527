// What a screen shows, row by row: its cells, each row's hash and, worked
// out when first asked for, its cell keys and what drawing it over a blank
// line costs. The renderer keeps two, what the terminal shows and what it
// should show; the band search reads both. Rows live in slots reached
// through an order, so a scroll turns row numbers, not cells, and a row's
// hash and keys go where its cells go.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "console/cell.h"
#include "console/cp437.h"
#include "terminal/shown_cell.h"

namespace console::terminal {

// A band of whole rows moved up or down, as a scroll region moves it.
struct VerticalShift {
  int top = 0, bottom = -1;  // rows of the band, inclusive
  // Positive: the band's content moves up by `lines` (new lines come in at
  // the bottom); negative: down (new lines at the top). 0: no shift.
  int lines = 0;
  std::uint32_t background = 0;  // what the lines that come in are filled with
  int savedBytes = 0;            // the estimate that chose this shift
  explicit operator bool() const { return lines != 0; }
  int Count() const { return lines > 0 ? lines : -lines; }
  // The first of the lines the shift brings in (Count() of them).
  int FirstNewLine() const { return lines > 0 ? bottom - Count() + 1 : top; }
};

// The one way a band moves: `rows` (one entry a row) turned as the
// terminal's scroll turns them, the entries scrolled out of the band
// coming back at FirstNewLine(), for the caller to fill.
template <typename Rows>
void TurnBand(Rows& rows, const VerticalShift& shift) {
  if (!shift) return;
  auto top = rows.begin() + shift.top, end = rows.begin() + shift.bottom + 1;
  std::rotate(top, shift.lines > 0 ? top + shift.Count() : end - shift.Count(), end);
}

// What no terminal cell can show: the content of a line not known.
inline constexpr ShownCell kUnknownCell{0xFFFFFFFF, 0xFFFFFFFF, 0, false};

// One cell's part of a row's hash: a row's hash is the sum of its cells'
// parts (each its colours as one word, glyph and blink as another, mixed
// with its column on its own: no chain from cell to cell, one
// multiplication a cell), so a row with a few cells changed has its hash
// mended.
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
std::uint64_t HashRow(const ShownCell* row);
// The hash of a line of one cell.
std::uint64_t HashLine(const ShownCell& cell);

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

using RowHashes = std::array<std::uint64_t, kRows>;

class ScreenImage {
 public:
  // Every cell `cell`, rows in their own slots.
  explicit ScreenImage(const ShownCell& cell = kUnknownCell) { Fill(cell); }
  explicit ScreenImage(const ShownScreen& screen);  // for tests and tools

  void Fill(const ShownCell& cell);

  const ShownCell* Row(int row) const { return cells_.data() + Slot(row) * kColumns; }
  std::uint64_t Hash(int row) const { return hashes_[Slot(row)]; }
  bool SameRow(int row, const ScreenImage& other, int otherRow) const {
    return Hash(row) == other.Hash(otherRow) && SameCells(Row(row), other.Row(otherRow), kColumns);
  }

  // The row's cells for the caller to write; then it says what they hash
  // to, with the keys written (KeysToWrite) or not (ForgetKeys).
  ShownCell* RowToWrite(int row) { return cells_.data() + Slot(row) * kColumns; }
  void SetHash(int row, std::uint64_t hash) { hashes_[Slot(row)] = hash; }
  // Hashes the row as written, and its keys with it when `withKeys`.
  void Rehash(int row, bool withKeys);
  std::uint32_t* KeysToWrite(int row);  // known from now on; the blank cost not
  // The row's keys, or null when not worked out.
  std::uint32_t* KeysIfKnown(int row) { return Known(keysKnown_, row) ? keys_.data() + Slot(row) * kColumns : nullptr; }
  void ForgetKeys(int row) { Forget(row); }

  // The row's keys, worked out now when not known.
  const std::uint32_t* Keys(int row) const;
  // What drawing the row over a blank line in its own background costs,
  // kept with its keys; -1: not worked out yet.
  int BlankCost(int row) const { return Known(blankKnown_, row) ? blankCost_[Slot(row)] : -1; }
  void SetBlankCost(int row, int cost) const {
    blankCost_[Slot(row)] = cost;
    blankKnown_ |= Bit(Slot(row));
  }

  // Row `to` shows what `from`'s row `fromRow` does: cells, hash, keys
  // and blank cost (as far as known). `from` may be this image.
  void CopyRow(int to, const ScreenImage& from, int fromRow);
  // Row `to`'s cells were made equal to `from`'s row `fromRow`: the hash,
  // keys and blank cost follow.
  void TakeSummary(int to, const ScreenImage& from, int fromRow);

  // The band moved as the terminal's scroll moves it; the lines it brings
  // in show `incoming`.
  void Scroll(const VerticalShift& shift, const ShownCell& incoming);

 private:
  static_assert(kRows <= 32, "a bit a slot in one word");
  static std::uint32_t Bit(int slot) { return 1u << slot; }
  int Slot(int row) const { return slot_[static_cast<std::size_t>(row)]; }
  bool Known(std::uint32_t bits, int row) const { return (bits & Bit(Slot(row))) != 0; }
  void Forget(int row) {
    keysKnown_ &= ~Bit(Slot(row));
    blankKnown_ &= ~Bit(Slot(row));
  }

  ShownScreen cells_;
  std::array<std::uint8_t, kRows> slot_;
  RowHashes hashes_;  // a slot's
  // Worked out on demand (so kept mutable): a slot's keys and blank cost.
  mutable std::array<std::uint32_t, kCellCount> keys_;
  mutable std::uint32_t keysKnown_ = 0;
  mutable std::array<std::int32_t, kRows> blankCost_;
  mutable std::uint32_t blankKnown_ = 0;
};

}  // namespace console::terminal
