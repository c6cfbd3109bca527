/*
 * Reduces a display to the cells a terminal shows in one colour mode, and gives each mode a short
 * label for reports.
 */
#include "bench/shown_frame.h"

namespace bench {

ShownFrame Show(const console::Display& display, ColourMode mode) {
  ShownFrame frame;
  console::terminal::ShowScreen(display, mode, frame.cells);
  return frame;
}

const char* ModeName(ColourMode mode) {
  switch (mode) {
    case ColourMode::TrueColour: return "24bit";
    case ColourMode::Palette256: return "256";
    case ColourMode::Ansi16: return "16";
  }
  return "?";
}

}  // namespace bench
