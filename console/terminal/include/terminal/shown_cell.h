// One cell as the terminal shows it. Colours are codes of the colour mode
// (RGB, palette index or PC colour); blanks keep no foreground or blink,
// as neither can be seen on them.
#pragma once

#include <cstdint>

namespace console::terminal {

struct ShownCell {
  std::uint32_t foreground, background;
  std::uint8_t glyph;
  bool blink;
  friend constexpr bool operator==(const ShownCell&, const ShownCell&) = default;
};

inline constexpr std::uint8_t kBlankGlyph = 0x20;

// What a terminal leaves in a line that scrolling brings in: blanks in
// the current background.
constexpr ShownCell BlankCell(std::uint32_t background) { return {0, background, kBlankGlyph, false}; }

}  // namespace console::terminal
