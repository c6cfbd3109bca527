// Turns display memory into the cells the terminal should show. A frame
// compares memory and the text colours with the last frame's and converts
// only the rows that changed (a few cells mended, or the row whole); a
// row of memory that moved (a window scrolled) takes the cells it was
// shown as, so a frame in which nothing changed costs next to nothing.
#pragma once

#include <array>
#include <cstdint>

#include "console/cell.h"
#include "screen_image.h"
#include "terminal/colour.h"
#include "terminal/shown_cell.h"

namespace console::terminal {

class DisplayConverter {
 public:
  explicit DisplayConverter(ColourMode mode) : mode_(mode) {}

  // The palette mode: cells name palette entries 0-15, set to the DAC's
  // colours (Palette()). Every row is converted again after a change.
  void SetPaletteMode(bool on) {
    paletteMode_ = on;
    haveLast_ = false;
  }
  ColourMode CellMode() const { return paletteMode_ ? ColourMode::Ansi16 : mode_; }
  const std::array<Rgb, 16>& Palette() const { return palette_; }

  // Brings `wanted` up to `display`; a bit a row whose cells were written
  // (they may still equal what they were). `withKeys`: the rows converted
  // whole get their band-search keys with their hash.
  std::uint32_t Convert(const Display& display, ScreenImage& wanted, bool withKeys);

 private:
  // Where each row of memory comes from: unchanged, new, or the last
  // frame's row of that number (moved).
  static constexpr int kUnchanged = -2, kNew = -1;
  using RowSources = std::array<int, kRows>;

  bool TakeColours(const Display& display);  // true: every row is to be converted again
  bool FindSources(const Display& display, bool everyRow, RowSources& source,
                   std::array<std::uint64_t, kRows>& memoryHash, bool& anyMoved) const;  // false: no row changed
  void MoveRows(const RowSources& source, ScreenImage& wanted);  // moved rows take the cells they were shown as
  bool MendRow(const Display& display, int row, ScreenImage& wanted);  // false: too many cells changed

  ColourMode mode_;
  bool paletteMode_ = false;
  std::array<Rgb, 16> palette_{};  // PC colour n's entry, from the DAC
  // Display memory and the text colours of the last frame.
  std::array<Cell, kCellCount> lastCells_{};
  std::array<std::uint64_t, kRows> lastMemoryHash_{};
  bool haveMemoryHash_ = false;
  std::array<DacColour, 16> lastTextDac_{};
  bool lastBlinkEnabled_ = true;
  ColourCodes codes_{};
  bool haveLast_ = false;
  ScreenImage moved_;  // rows moved in an order no copy in place keeps
};

}  // namespace console::terminal
