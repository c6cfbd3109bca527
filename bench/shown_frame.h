// A frame as the terminal shows it in one colour mode: each cell's glyph
// and its colours fitted to the mode. Two frames that look alike on the
// terminal are equal here, so every renderer and the lower bound agree on
// what "changed" means.
#pragma once

#include <array>
#include <cstdint>

#include "console/cell.h"
#include "terminal/colour.h"

namespace bench {

using console::terminal::ColourMode;

struct ShownCell {
  // RGB (24-bit), palette index (256) or PC colour 0-15 (16).
  std::uint32_t foreground = 0, background = 0;
  std::uint8_t glyph = 0x20;  // code page 437; 00h is shown as 20h
  bool blink = false;
  friend constexpr bool operator==(const ShownCell&, const ShownCell&) = default;
};

struct ShownFrame {
  std::array<ShownCell, console::kCellCount> cells{};
  friend bool operator==(const ShownFrame&, const ShownFrame&) = default;
};

// Blanks carry no foreground or blink: nothing of them can be seen.
ShownFrame Show(const console::Display& display, ColourMode mode);

const char* ModeName(ColourMode mode);  // "24bit", "256", "16"

}  // namespace bench
