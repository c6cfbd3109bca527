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

struct PeerFrame {
  std::vector<PeerCell> changed;
  bool cursorVisible = false;
  int cursorRow = 0, cursorColumn = 0;
};

std::vector<PeerFrame> PeerFrames(const std::vector<console::Display>& frames, ColourMode mode);

}  // namespace bench
