// The PC text screen's vocabulary: cells, attributes, geometry.
#pragma once

#include <array>
#include <cstdint>

namespace console {

// Bits 0-3 foreground, bits 4-6 background, bit 7 blink.
using Attribute = std::uint8_t;

struct Cell {
  std::uint8_t character = 0x20;  // code page 437
  Attribute attribute = 0x07;
  friend constexpr bool operator==(const Cell&, const Cell&) = default;
};

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;
inline constexpr int kCellCount = kRows * kColumns;

// One DAC entry: red, green, blue, each 0-63.
struct DacColour {
  std::uint8_t red = 0, green = 0, blue = 0;
  friend constexpr bool operator==(const DacColour&, const DacColour&) = default;
};

using Dac = std::array<DacColour, 256>;

// VGA text mode shows colour n through DAC entry kTextColourDacIndex[n].
inline constexpr std::array<std::uint8_t, 16> kTextColourDacIndex = {
    0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

// The cursor word: start line * 100h + end line; start bit 20h hides it.
inline constexpr std::uint16_t kDefaultCursorShape = 0x0607;
inline constexpr bool CursorHidden(std::uint16_t shape) { return (shape >> 8) & 0x20; }

// Everything a backend needs to show the emulated display.
struct Display {
  std::array<Cell, kCellCount> cells{};
  int cursorRow = 0;
  int cursorColumn = 0;
  std::uint16_t cursorShape = kDefaultCursorShape;
  Dac dac{};
  bool blinkEnabled = true;  // attribute bit 7 means blink, not bright background

  const Cell& At(int row, int column) const { return cells[row * kColumns + column]; }
  Cell& At(int row, int column) { return cells[row * kColumns + column]; }
};

// The default VGA palette (the 256 entries a mode set loads).
const Dac& DefaultDac();

}  // namespace console
