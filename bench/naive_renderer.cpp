#include "bench/naive_renderer.h"

#include "console/cp437.h"
#include "terminal/decimal.h"

namespace bench {

void NaiveRenderer::Frame(const ShownFrame& frame, const console::Display& display) {
  size_ = 0;
  Append("\x1b[H");  // autowrap carries the pen from row to row
  for (const ShownCell& cell : frame.cells) {
    const bool blank = console::terminal::InkFree(cell.glyph);
    const bool blinkChanges = !penKnown_ || (!blank && cell.blink != pen_.blink);
    const bool foregroundChanges = !penKnown_ || (!blank && cell.foreground != pen_.foreground);
    const bool backgroundChanges = !penKnown_ || cell.background != pen_.background;
    if (blinkChanges || foregroundChanges || backgroundChanges) {
      Append("\x1b[");
      bool first = true;
      auto separate = [&] {
        if (!first) Append(";");
        first = false;
      };
      if (blinkChanges) {
        separate();
        Append(cell.blink ? "5" : "25");
        pen_.blink = cell.blink;
      }
      if (foregroundChanges) {
        separate();
        AppendColour(true, cell.foreground);
        pen_.foreground = cell.foreground;
      }
      if (backgroundChanges) {
        separate();
        AppendColour(false, cell.background);
        pen_.background = cell.background;
      }
      Append("m");
      penKnown_ = true;
    }
    char utf8[4];
    Append(std::string_view(utf8, console::Cp437ToUtf8(cell.glyph, utf8)));
  }
  const bool visible = !console::CursorHidden(display.cursorShape);
  if (visible) {
    Append("\x1b[");
    AppendNumber(static_cast<unsigned>(display.cursorRow + 1));
    Append(";");
    AppendNumber(static_cast<unsigned>(display.cursorColumn + 1));
    Append("H");
  }
  if ((visible ? 1 : 0) != cursorVisible_) {
    Append(visible ? "\x1b[?25h" : "\x1b[?25l");
    cursorVisible_ = visible ? 1 : 0;
  }
  sink_.Write(buffer_.data(), size_);
}

void NaiveRenderer::AppendColour(bool foreground, std::uint32_t code) {
  char text[24];
  Append(std::string_view(text, console::terminal::FormatColour(mode_, foreground, code, text)));
}

void NaiveRenderer::Append(std::string_view text) {
  for (char c : text)
    if (size_ < buffer_.size()) buffer_[size_++] = c;
}

void NaiveRenderer::AppendNumber(unsigned value) {
  char digits[console::terminal::kMaxDecimalDigits];
  Append(std::string_view(digits, console::terminal::WriteDecimal(value, digits)));
}

}  // namespace bench
