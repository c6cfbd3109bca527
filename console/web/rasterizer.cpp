#include "web/rasterizer.h"

#include <algorithm>

namespace console::web {
namespace {

constexpr std::uint8_t kBlinkBit = 0x80;

// The sixteen text colours as the DAC shows them now.
std::array<std::uint32_t, 16> TextColours(const Dac& dac) {
  std::array<std::uint32_t, 16> colours{};
  for (int n = 0; n < 16; ++n) colours[n] = PixelOf(dac[kTextColourDacIndex[n]]);
  return colours;
}

}  // namespace

int BlinkPeriodFrames(const Display& display) {
  if (!CursorHidden(display.cursorShape)) return kCursorBlinkFrames;
  if (!display.blinkEnabled) return 0;
  const bool anyBlinks = std::any_of(display.cells.begin(), display.cells.end(),
                                     [](const Cell& cell) { return cell.attribute & kBlinkBit; });
  return anyBlinks ? kTextBlinkFrames : 0;
}

// The BIOS takes the shapes of 8-line cells and places them in the 16-line
// cell the way the VGA's cursor emulation does: an underline stays at the
// bottom, a taller shape grows in proportion.
CursorLines CursorLinesOf(std::uint16_t shape) {
  int start = (shape >> 8) & 0x1F, end = shape & 0x1F;
  if (start <= end && end < 8) {
    if (start >= 6) return CursorLines{start + 7, end + 7};
    return CursorLines{start * 2, end * 2 + 1};
  }
  return CursorLines{std::min(start, kGlyphHeight - 1), std::min(end, kGlyphHeight - 1)};
}

void Rasterize(const Display& display, BlinkPhase phase, Framebuffer& out) {
  const std::array<std::uint32_t, 16> colours = TextColours(display.dac);
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const Cell& cell = display.At(row, column);
      const std::uint8_t attribute = cell.attribute;
      std::uint32_t foreground = colours[attribute & 0x0F];
      std::uint32_t background;
      if (display.blinkEnabled) {
        background = colours[(attribute >> 4) & 0x07];
        if ((attribute & kBlinkBit) && !phase.textShown) foreground = background;
      } else {
        background = colours[attribute >> 4];  // bit 7: a bright background
      }
      const GlyphRows& glyph = kVgaFont[cell.character];
      std::uint32_t* pixel = out.data() + row * kGlyphHeight * kScreenWidth + column * kGlyphWidth;
      for (int y = 0; y < kGlyphHeight; ++y, pixel += kScreenWidth) {
        const unsigned bits = glyph[y];
        for (int x = 0; x < kGlyphWidth; ++x)
          pixel[x] = (bits >> (kGlyphWidth - 1 - x)) & 1u ? foreground : background;
      }
    }
  }
  if (CursorHidden(display.cursorShape) || !phase.cursorShown) return;
  // The cursor takes the colour of the character under it.
  const Cell& under = display.At(display.cursorRow, display.cursorColumn);
  const std::uint32_t colour = colours[under.attribute & 0x0F];
  const CursorLines lines = CursorLinesOf(display.cursorShape);
  for (int y = lines.first; y <= lines.last; ++y) {
    std::uint32_t* pixel = out.data() + (display.cursorRow * kGlyphHeight + y) * kScreenWidth +
                           display.cursorColumn * kGlyphWidth;
    std::fill(pixel, pixel + kGlyphWidth, colour);
  }
}

}  // namespace console::web
