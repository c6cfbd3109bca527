#include "bench/shown_frame.h"

namespace bench {

ShownFrame Show(const console::Display& display, ColourMode mode) {
  using namespace console::terminal;
  std::array<std::uint32_t, 16> codes{};
  for (int n = 0; n < 16; ++n) codes[n] = ColourCode(mode, DacRgb(display.dac, n));
  ShownFrame frame;
  for (int i = 0; i < console::kCellCount; ++i) {
    const console::Cell cell = display.cells[i];
    const console::Attribute a = cell.attribute;
    ShownCell& shown = frame.cells[i];
    shown.glyph = cell.character == 0 ? 0x20 : cell.character;
    shown.background = codes[display.blinkEnabled ? (a >> 4) & 0x07 : a >> 4];
    if (shown.glyph != 0x20) {
      shown.foreground = codes[a & 0x0F];
      shown.blink = display.blinkEnabled && (a & 0x80) != 0;
    }
  }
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
