// A frame as the terminal shows it in one colour mode, through the same
// model the renderer uses (terminal/shown_cell.h). Two frames that look
// alike on the terminal are equal here, so every renderer and the floors
// agree on what "changed" means.
#pragma once

#include "console/cell.h"
#include "terminal/colour.h"
#include "terminal/shown_cell.h"

namespace bench {

using console::terminal::ColourMode;
using console::terminal::ShownCell;

struct ShownFrame {
  console::terminal::ShownScreen cells{};
  friend bool operator==(const ShownFrame&, const ShownFrame&) = default;
};

ShownFrame Show(const console::Display& display, ColourMode mode);

const char* ModeName(ColourMode mode);  // "24bit", "256", "16"

}  // namespace bench
