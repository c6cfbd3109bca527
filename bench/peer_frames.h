// The recorded frames as a program that tracks its own damage would hand
// them to a screen library: only the cells whose look changed since the
// frame before, each with its real attribute (a blank keeps the foreground
// it was written with, so spaces between words need no colour change),
// and the colours already fitted to the mode. Worked out before any
// library is timed.
#pragma once

#include <cstdint>
#include <vector>

#include "bench/shown_frame.h"

namespace bench {

struct PeerCell {
  std::uint16_t row, column;
  char32_t glyph;                       // Unicode
  std::uint32_t foreground, background;  // codes of the mode (see ShownCell)
  bool blink;
};

// A band of rows the program moved (its window scrolled), as a program
// knows it: display memory rows that are the last frame's rows at one
// distance. `lines` > 0: up (new lines at the bottom); 0: none.
struct PeerScroll {
  int top = 0, bottom = -1, lines = 0;
};

struct PeerFrame {
  std::vector<PeerCell> changed;
  // For a library that scrolls (libtickit's scrollrect): the band, and the
  // cells that differ once it has moved (the lines it brings in whole).
  PeerScroll scroll;
  std::vector<PeerCell> changedAfterScroll;
  bool cursorVisible = false;
  int cursorRow = 0, cursorColumn = 0;
};

std::vector<PeerFrame> PeerFrames(const std::vector<console::Display>& frames, ColourMode mode);

}  // namespace bench
