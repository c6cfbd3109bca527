#include "terminal/screen_fit.h"

#include <cstdio>

namespace console::terminal {
namespace {

// Cells that carry alike: blanks (00h, 20h, FFh) on one background, or
// one glyph whatever its colour (a rule shaded in several colours is still
// one rule).
bool LookAlike(Cell a, Cell b) {
  auto blank = [](std::uint8_t glyph) { return glyph == 0x00 || glyph == 0x20 || glyph == 0xFF; };
  if (blank(a.character) || blank(b.character))
    return blank(a.character) && blank(b.character) && (a.attribute & 0x70) == (b.attribute & 0x70);
  return a.character == b.character;
}

// A row of this many runs or fewer carries next to nothing: a blank row, a
// rule, a frame's two edges, a rule with a cell left out at its end.
constexpr int kNextToNothing = 4;

// What a row carries: its runs of alike cells, next to nothing counted as
// nothing, so that among such rows the lowest (or the one left out
// before) is taken and the view does not jump between them.
int Weight(const Display& display, int row) {
  int runs = 1;
  for (int column = 1; column < kColumns; ++column)
    if (!LookAlike(display.At(row, column - 1), display.At(row, column))) ++runs;
  return runs <= kNextToNothing ? 0 : runs;
}

}  // namespace

Fit FitFor(int columns, int rows) {
  if (columns < kColumns || rows < kRows - 1) return Fit::Notice;
  return rows < kRows ? Fit::ShortView : Fit::Whole;
}

std::size_t FormatNotice(int columns, int rows, char* out, std::size_t size) {
  const int length = std::snprintf(
      out, size,
      "\x1b[?2026h\x1b[0m\x1b[H\x1b[2J\x1b[?25l"
      "This program needs a terminal of %dx%d\r\n(%dx%d will do).\r\n"
      "This one is %dx%d: please enlarge it.\r\nCtrl-C ends the program."
      "\x1b[?2026l",
      kColumns, kRows, kColumns, kRows - 1, columns, rows);
  return length > 0 && static_cast<std::size_t>(length) < size ? static_cast<std::size_t>(length) : 0;
}

int RowToLeaveOut(const Display& display, int previous) {
  const bool cursorShown = !CursorHidden(display.cursorShape) && display.cursorRow >= 0 &&
                           display.cursorRow < kRows;
  int best = -1, bestRuns = kColumns + 1;
  for (int row = kRows - 1; row >= 0; --row) {
    if (cursorShown && row == display.cursorRow) continue;
    const int runs = Weight(display, row);
    if (runs < bestRuns || (runs == bestRuns && row == previous)) {
      best = row;
      bestRuns = runs;
    }
  }
  return best;
}

void MakeShortView(const Display& display, int leftOut, Display& view) {
  view.dac = display.dac;
  view.blinkEnabled = display.blinkEnabled;
  view.cursorShape = display.cursorShape;
  view.cursorColumn = display.cursorColumn;
  view.cursorRow = display.cursorRow > leftOut ? display.cursorRow - 1 : display.cursorRow;
  for (int row = 0; row < kRows - 1; ++row) {
    const int from = row < leftOut ? row : row + 1;
    for (int column = 0; column < kColumns; ++column) view.At(row, column) = display.At(from, column);
  }
  for (int column = 0; column < kColumns; ++column)
    view.At(kRows - 1, column) = view.At(kRows - 2, column);
}

}  // namespace console::terminal
