/*
 * Renders without any diff of cells: each frame is built as one byte string in buffer_ and reaches
 * the sink in a single Write. What is remembered from frame to frame is only the pen and the
 * cursor's visibility, so a frame's bytes depend on the frames before it. That holds only while
 * nothing else changes the terminal's colours in between.
 */
#include "bench/naive_renderer.h"

#include "console/cp437.h"
#include "terminal/decimal.h"

namespace bench {

void NaiveRenderer::Frame(const ShownFrame& frame, const console::Display& display) {
  size_ = 0;
  Append("\x1b[H");  // autowrap carries the pen from row to row
  for (const ShownCell& cell : frame.cells) {
    const bool blank = console::terminal::InkFree(cell.glyph);
    console::terminal::PenChange change;
    // A blank shows no ink, so its foreground and blink are not sent and pen_ keeps the old ones,
    // still what the terminal has: a red letter, a green blank and a red letter set the foreground
    // once. Before the first cell nothing is known, so all three are sent.
    change.setBlink = !penKnown_ || (!blank && cell.blink != pen_.blink);
    change.setForeground = !penKnown_ || (!blank && cell.foreground != pen_.foreground);
    change.setBackground = !penKnown_ || cell.background != pen_.background;
    change.blink = cell.blink;
    change.foreground = cell.foreground;
    change.background = cell.background;
    char sgr[console::terminal::kMaxPenChangeSize];
    Append(std::string_view(sgr, console::terminal::FormatPenChange(mode_, change, sgr)));
    if (change.setBlink) pen_.blink = cell.blink;
    if (change.setForeground) pen_.foreground = cell.foreground;
    if (change.setBackground) pen_.background = cell.background;
    penKnown_ = true;
    char utf8[4];
    Append(std::string_view(utf8, console::Cp437ToUtf8(cell.glyph, utf8)));
  }
  const bool visible = !console::CursorHidden(display.cursorShape);
  if (visible) {
    Append("\x1b[");
    // The terminal counts from 1: row 0, column 0 becomes 1;1.
    AppendNumber(static_cast<unsigned>(display.cursorRow + 1));
    Append(";");
    AppendNumber(static_cast<unsigned>(display.cursorColumn + 1));
    Append("H");
  }
  // -1 at the start equals neither state, so the first frame sends one.
  if ((visible ? 1 : 0) != cursorVisible_) {
    Append(visible ? "\x1b[?25h" : "\x1b[?25l");
    cursorVisible_ = visible ? 1 : 0;
  }
  sink_.Write(buffer_.data(), size_);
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
