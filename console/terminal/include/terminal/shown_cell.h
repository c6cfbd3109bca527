// What the terminal shows: display memory and the DAC turned into cells of
// one colour mode. The renderer, the screen text, the fade of the user's
// screen and the benchmark all read the display through these, so they
// agree on what a cell looks like and on what "blank" means.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "console/cell.h"
#include "terminal/colour.h"

namespace console::terminal {

// One cell as the terminal shows it. Colours are codes of the colour mode
// (RGB, palette index or PC colour); blanks keep no foreground or blink,
// as neither can be seen on them.
struct ShownCell {
  std::uint32_t foreground, background;
  std::uint8_t glyph;
  bool blink;
  // Always 0: with no padding, rows of cells compare as memory (SameRow).
  std::uint16_t unused = 0;
  friend constexpr bool operator==(const ShownCell&, const ShownCell&) = default;
};

using ShownScreen = std::array<ShownCell, kCellCount>;

// Whether `count` cells from `a` equal those from `b`, compared as memory.
inline bool SameCells(const ShownCell* a, const ShownCell* b, std::size_t count) {
  static_assert(sizeof(ShownCell) == 12, "no padding: every byte of a cell is a member");
  return std::memcmp(a, b, count * sizeof(ShownCell)) == 0;
}

// The same as ==, in two loads a cell (the colours as one 8-byte word,
// glyph and blink as one 2-byte word; `unused` is always 0): for the
// loops that compare cell by cell.
inline bool SameCell(const ShownCell& a, const ShownCell& b) {
  static_assert(offsetof(ShownCell, background) == 4 && offsetof(ShownCell, blink) == 9);
  std::uint64_t coloursA, coloursB;
  std::uint16_t restA, restB;
  std::memcpy(&coloursA, &a.foreground, 8);
  std::memcpy(&coloursB, &b.foreground, 8);
  std::memcpy(&restA, &a.glyph, 2);
  std::memcpy(&restB, &b.glyph, 2);
  return coloursA == coloursB && restA == restB;
}

inline constexpr std::uint8_t kBlankGlyph = 0x20;

// The two meanings of "blank". A glyph without ink is drawn as a space
// (00h shows as the space it replaces); a glyph that looks empty also
// takes in FFh, which the terminal draws as a no-break space.
constexpr bool InkFree(std::uint8_t glyph) { return glyph == 0x00 || glyph == kBlankGlyph; }
constexpr bool LooksEmpty(std::uint8_t glyph) { return InkFree(glyph) || glyph == 0xFF; }

// An attribute read as VGA text mode reads it: text colours 0-15 and
// whether the cell blinks (with blinking on, bit 7 is blink, not a bright
// background).
struct TextColours {
  int foreground, background;
  bool blink;
};
constexpr TextColours DecodeAttribute(Attribute attribute, bool blinkEnabled) {
  return {attribute & 0x0F, blinkEnabled ? (attribute >> 4) & 0x07 : attribute >> 4,
          blinkEnabled && (attribute & 0x80) != 0};
}

// The 16 text colours through the DAC as codes of `mode`.
using ColourCodes = std::array<std::uint32_t, 16>;
ColourCodes TextColourCodes(const Dac& dac, ColourMode mode);

// One cell of display memory as shown with `codes`.
constexpr ShownCell ShowCell(Cell cell, const ColourCodes& codes, bool blinkEnabled) {
  const TextColours colours = DecodeAttribute(cell.attribute, blinkEnabled);
  const std::uint32_t background = codes[static_cast<std::size_t>(colours.background)];
  if (InkFree(cell.character)) return {0, background, kBlankGlyph, false};
  return {codes[static_cast<std::size_t>(colours.foreground)], background, cell.character, colours.blink};
}

// Cells [first, end) of `display` into the same places of `out`.
void ShowCells(const Display& display, const ColourCodes& codes, int first, int end, ShownScreen& out);

// Row `row` of `display` into `out` (kColumns cells).
void ShowRow(const Display& display, const ColourCodes& codes, int row, ShownCell* out);

// The whole display.
void ShowScreen(const Display& display, ColourMode mode, ShownScreen& out);

// What a terminal leaves in a line that scrolling brings in: blanks in
// the current background.
constexpr ShownCell BlankCell(std::uint32_t background) { return {0, background, kBlankGlyph, false}; }

}  // namespace console::terminal
