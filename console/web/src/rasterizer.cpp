/*
 * Turns a text-mode display into pixels, and works out how little of the picture has to be drawn
 * again. ChangedCells compares two displays with their blink phases and returns one rectangle of
 * cells, the form Rasterize takes as its area. Rasterize writes nothing outside that area, so the
 * framebuffer must still hold the earlier picture there. Both ask CursorDrawn about the cursor, so
 * they agree on when it shows. No state is kept between calls.
 */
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

// Returns 0 when nothing on the screen blinks. A visible cursor settles the period before any text
// is looked at; with blinking off, bit 7 is only a brightness bit, so the cells need no scan.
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

namespace {

bool CursorDrawn(const Display& display, BlinkPhase phase) {
  return !CursorHidden(display.cursorShape) && phase.cursorShown;
}

// Grows the rectangle to cover the cell. An empty one must be replaced, not widened, or its
// placeholder bounds would count as a cell.
void Include(CellRect& rect, int row, int column) {
  if (rect.Empty()) {
    rect = CellRect{row, column, row, column};
    return;
  }
  rect.top = std::min(rect.top, row);
  rect.bottom = std::max(rect.bottom, row);
  rect.left = std::min(rect.left, column);
  rect.right = std::max(rect.right, column);
}

}  // namespace

CellRect ChangedCells(const Display& before, BlinkPhase beforePhase, const Display& after, BlinkPhase afterPhase) {
  // A palette change or a blink mode switch recolours everything.
  if (before.dac != after.dac || before.blinkEnabled != after.blinkEnabled) return kWholeScreen;
  const bool textBlinked = after.blinkEnabled && beforePhase.textShown != afterPhase.textShown;
  CellRect changed;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const Cell& cell = after.At(row, column);
      // Testing the new attribute is enough: a cell that gained or lost its blink bit already
      // differs.
      if (!(cell == before.At(row, column)) || (textBlinked && (cell.attribute & kBlinkBit))) Include(changed, row, column);
    }
  }
  const bool drawnBefore = CursorDrawn(before, beforePhase), drawnAfter = CursorDrawn(after, afterPhase);
  const bool cursorMoved = before.cursorRow != after.cursorRow || before.cursorColumn != after.cursorColumn ||
                           before.cursorShape != after.cursorShape;
  // The old cell is included to wipe the cursor, the new one to draw it. Moves of a cursor that is
  // hidden in both phases cost nothing.
  if (drawnBefore != drawnAfter || (drawnAfter && cursorMoved)) {
    if (drawnBefore) Include(changed, before.cursorRow, before.cursorColumn);
    if (drawnAfter) Include(changed, after.cursorRow, after.cursorColumn);
  }
  return changed;
}

void Rasterize(const Display& display, BlinkPhase phase, Framebuffer& out, CellRect area) {
  if (area.Empty()) return;
  const std::array<std::uint32_t, 16> colours = TextColours(display.dac);
  for (int row = area.top; row <= area.bottom; ++row) {
    for (int column = area.left; column <= area.right; ++column) {
      const Cell& cell = display.At(row, column);
      const std::uint8_t attribute = cell.attribute;
      std::uint32_t foreground = colours[attribute & 0x0F];
      std::uint32_t background;
      if (display.blinkEnabled) {
        // Attribute 0x9E gives background 1 here and blinks, but background 9 without blinking.
        background = colours[(attribute >> 4) & 0x07];
        if ((attribute & kBlinkBit) && !phase.textShown) foreground = background;
      } else {
        background = colours[attribute >> 4];  // bit 7: a bright background
      }
      const GlyphRows& glyph = kVgaFont[cell.character];
      std::uint32_t* pixel = out.data() + row * kGlyphHeight * kScreenWidth + column * kGlyphWidth;
      for (int y = 0; y < kGlyphHeight; ++y, pixel += kScreenWidth) {
        const unsigned bits = glyph[y];
        // The highest of the glyph's bits is its leftmost pixel.
        for (int x = 0; x < kGlyphWidth; ++x)
          pixel[x] = (bits >> (kGlyphWidth - 1 - x)) & 1u ? foreground : background;
      }
    }
  }
  // The cursor comes last because drawing its cell would paint over it.
  if (!CursorDrawn(display, phase)) return;
  if (display.cursorRow < area.top || display.cursorRow > area.bottom || display.cursorColumn < area.left ||
      display.cursorColumn > area.right)
    return;  // its cell was not drawn again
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
