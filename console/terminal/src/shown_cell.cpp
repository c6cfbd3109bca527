/*
 * Turns the PC's display cells into the cells a terminal shows: the 16 text colours become codes
 * of the colour mode once, and that table then serves each cell converted.
 */
#include "terminal/shown_cell.h"

namespace console::terminal {

// The table holds for this DAC and mode only; after a change of either it must be built again.
ColourCodes TextColourCodes(const Dac& dac, ColourMode mode) {
  ColourCodes codes{};
  for (int n = 0; n < 16; ++n) codes[static_cast<std::size_t>(n)] = ColourCode(mode, DacRgb(dac, n));
  return codes;
}

// Half-open: `end` itself is not converted, and cells of `out` outside the range keep what they
// held.
void ShowCells(const Display& display, const ColourCodes& codes, int first, int end, ShownScreen& out) {
  for (int i = first; i < end; ++i)
    out[static_cast<std::size_t>(i)] = ShowCell(display.cells[static_cast<std::size_t>(i)], codes, display.blinkEnabled);
}

void ShowRow(const Display& display, const ColourCodes& codes, int row, ShownCell* out) {
  // With 80 columns, row 2 reads cells 160 to 239, yet fills `out` from 0 to 79: `out` is one row,
  // not the screen.
  const Cell* cells = display.cells.data() + row * kColumns;
  for (int column = 0; column < kColumns; ++column) out[column] = ShowCell(cells[column], codes, display.blinkEnabled);
}

void ShowScreen(const Display& display, ColourMode mode, ShownScreen& out) {
  ShowCells(display, TextColourCodes(display.dac, mode), 0, kCellCount, out);
}

}  // namespace console::terminal
