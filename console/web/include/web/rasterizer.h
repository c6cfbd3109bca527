// The emulated display as the VGA draws it: 720x400 pixels of 9x16 cells,
// colours through the DAC, blinking text and the cursor in their phase.
// Pure: no browser in sight, so it is tested natively against screenshots.
#pragma once

#include <array>
#include <cstdint>

#include "console/cell.h"
#include "web/vga_font.h"

namespace console::web {

inline constexpr int kScreenWidth = kColumns * kGlyphWidth;   // 720
inline constexpr int kScreenHeight = kRows * kGlyphHeight;    // 400

// One pixel per element, its bytes in memory R, G, B, A: what a canvas's
// ImageData holds, on a little-endian machine (WebAssembly is one).
using Framebuffer = std::array<std::uint32_t, kScreenWidth * kScreenHeight>;

// What the blink clock shows at a frame: the cursor blinks every 8 frames
// and blinking text every 16, as the VGA divides its 70 Hz frame clock.
struct BlinkPhase {
  bool textShown = true;
  bool cursorShown = true;
  friend constexpr bool operator==(const BlinkPhase&, const BlinkPhase&) = default;
};

inline constexpr int kCursorBlinkFrames = 8;
inline constexpr int kTextBlinkFrames = 16;

constexpr BlinkPhase BlinkPhaseAtFrame(std::int64_t frame) {
  return BlinkPhase{(frame / kTextBlinkFrames) % 2 == 0, (frame / kCursorBlinkFrames) % 2 == 0};
}

// The frames after which `display` looks different in another phase: 8
// with a visible cursor, 16 with blinking text only, 0 when nothing blinks.
int BlinkPeriodFrames(const Display& display);

// A DAC entry (6 bits a component) as an RGBA pixel.
constexpr std::uint32_t PixelOf(DacColour colour) {
  auto eight = [](std::uint8_t six) -> std::uint32_t { return (six & 0x3Fu) << 2 | (six & 0x3Fu) >> 4; };
  return eight(colour.red) | eight(colour.green) << 8 | eight(colour.blue) << 16 | 0xFF000000u;
}

// Scan lines of a cell the cursor covers, first to last.
struct CursorLines {
  int first = 0, last = -1;
};
CursorLines CursorLinesOf(std::uint16_t shape);

// A rectangle of cells, edges included; empty when bottom < top.
struct CellRect {
  int top = 0, left = 0, bottom = -1, right = -1;
  bool Empty() const { return bottom < top || right < left; }
  friend constexpr bool operator==(const CellRect&, const CellRect&) = default;
};
inline constexpr CellRect kWholeScreen{0, 0, kRows - 1, kColumns - 1};

// The smallest rectangle holding every cell whose pixels differ between
// `before` drawn in `beforePhase` and `after` drawn in `afterPhase`, so
// that a frame sends only those pixels to the page.
CellRect ChangedCells(const Display& before, BlinkPhase beforePhase, const Display& after, BlinkPhase afterPhase);

// Draws the cells of `area` (the whole screen by default); the pixels
// outside it are left as they are.
void Rasterize(const Display& display, BlinkPhase phase, Framebuffer& out, CellRect area = kWholeScreen);

}  // namespace console::web
