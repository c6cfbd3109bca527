// The emulated display as text for the main screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/cell.h"
#include "terminal/colour.h"

namespace console::terminal {

// Room for the worst final screen: every cell with its own colours.
inline constexpr std::size_t kFinalScreenSize = kCellCount * 48 + kRows * 8 + 16;

// The rows from the top down to the last one that is not blank (or down to
// the row above the cursor, so the shell's prompt comes where DOS would
// have put its own), each with its colours and UTF-8 glyphs, ended by a
// colour reset and CR LF. Trailing blanks of a row are left out. The
// look of 07h on black is the terminal's own default colours, so plain
// text blends in with the shell's. Returns the bytes written into `out`.
std::size_t FinalScreen(const Display& display, ColourMode mode, char* out, std::size_t size);

}  // namespace console::terminal
