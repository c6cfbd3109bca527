/*
 * Draws text in a current attribute and reads edited lines from the keyboard. Output runs from
 * ShowText or ShowChar through Put, which handles control bytes, wrapping and scrolling; the line
 * editor echoes and erases by the same path. Writing, clearing and reading check for a break
 * first, and a pending one ends the program with status 255. Callers count columns and rows from
 * 1, pc_ from 0.
 */
#include "applyform/text_window.h"

#include <algorithm>

namespace applyform {

using console::Attribute;
using console::Display;
using console::kColumns;
using console::kRows;
using console::Pc;

namespace {

constexpr std::uint8_t kBell = 7, kBackspace = 8, kLineFeed = 10, kReturn = 13;
constexpr std::uint8_t kCtrlA = 1, kCtrlD = 4, kCtrlF = 6, kCtrlS = 19, kEscape = 27;

}  // namespace

TextWindow::TextWindow(Pc& pc) : pc_(pc) {
  // The emulated PC starts after a mode set, so on a terminal (which cannot
  // tell the attribute under its own cursor) this is the PC's 07h.
  const Display& display = pc_.display();
  // The mask drops the blink bit: 87h under the cursor would be kept as 07h.
  startup_ = current_ =
      static_cast<Attribute>(display.At(display.cursorRow, display.cursorColumn).attribute & 0x7F);
  pc_.SetDefaultBreakHandling(false);
}

void TextWindow::SetForeground(int colour) {
  // Keeps the background but clears blink: 9Eh with colour 7 becomes 17h. SetBackground, by
  // contrast, keeps bit 7.
  current_ = static_cast<Attribute>((current_ & 0x70) | (colour & 0x0F));
}

void TextWindow::SetBackground(int colour) {
  current_ = static_cast<Attribute>((current_ & 0x8F) | ((colour & 0x07) << 4));
}

void TextWindow::PlaceCursor(int column, int row) {
  // A place outside the screen is ignored and the cursor stays where it was.
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
  pc_.SetCursorPosition(row - 1, column - 1);
}

int TextWindow::CursorColumn() const { return pc_.display().cursorColumn + 1; }
int TextWindow::CursorRow() const { return pc_.display().cursorRow + 1; }

void TextWindow::LineFeed() {
  const int row = pc_.display().cursorRow;
  if (row < kRows - 1) {
    pc_.SetCursorPosition(row + 1, pc_.display().cursorColumn);
  } else {
    pc_.ScrollUp(1, 0, 0, kRows - 1, kColumns - 1, current_);
  }
}

void TextWindow::Put(std::uint8_t byte) {
  const int row = pc_.display().cursorRow;
  const int column = pc_.display().cursorColumn;
  switch (byte) {
    case kBell: pc_.Beep(); return;
    // Only moves the cursor, stopping at column 0; eraseLast therefore writes backspace, space,
    // backspace.
    case kBackspace: pc_.SetCursorPosition(row, std::max(column - 1, 0)); return;
    case kLineFeed: LineFeed(); return;
    case kReturn: pc_.SetCursorPosition(row, 0); return;
    default: break;
  }
  pc_.WriteCharAtCursor(byte, current_);
  if (column + 1 < kColumns) {
    pc_.SetCursorPosition(row, column + 1);
  } else {
    // The wrap comes at once, not with the next character, so filling the bottom right cell
    // scrolls the screen.
    pc_.SetCursorPosition(row, 0);
    LineFeed();
  }
}

void TextWindow::ShowText(std::string_view text) {
  CheckBreak();
  for (char c : text) Put(static_cast<std::uint8_t>(c));
}

void TextWindow::ShowChar(std::uint8_t byte) {
  CheckBreak();
  Put(byte);
}

void TextWindow::EndLine() { ShowText("\r\n"); }

void TextWindow::ClearWindow() {
  CheckBreak();
  pc_.ClearRectangle(0, 0, kRows - 1, kColumns - 1, current_);
  pc_.SetCursorPosition(0, 0);
}

void TextWindow::CheckBreak() {
  if (pc_.BreakPending()) BreakOff();
}

void TextWindow::BreakOff() {
  pc_.FlushKeyboard();
  pc_.ClearBreak();
  // Goes through Put, which checks for no break, so this cannot call itself again.
  for (std::uint8_t byte : {std::uint8_t{'^'}, std::uint8_t{'C'}, kReturn, kLineFeed}) Put(byte);
  pc_.ExitProgram(255);
}

std::uint8_t TextWindow::ReadKey() {
  CheckBreak();
  pc_.WaitForEvent();
  // A break, or input that has ended (no key can come), ends the form.
  if (pc_.BreakPending() || pc_.InputExhausted()) BreakOff();
  return pc_.ReadKeyNoEcho();
}

std::string_view TextWindow::ReadEditedLine(int maxLength) {
  CheckBreak();
  length_ = 0;
  auto append = [this](std::uint8_t byte) {
    line_[length_++] = byte;
    ShowChar(byte);
  };
  auto eraseLast = [this] {
    --length_;
    ShowChar(kBackspace);
    ShowChar(' ');
    ShowChar(kBackspace);
  };
  for (;;) {
    const std::uint8_t key = ReadKey();
    if (key == 0) {
      // Without this read the second byte would count as typing: the right arrow, 0 then 4Dh,
      // would add an M.
      ReadKey();  // an extended key's scan code
      continue;
    }
    if (key >= 32) {
      // When the line is full, further characters are dropped without a sound.
      if (length_ < kLineCapacity) append(key);
      continue;
    }
    switch (key) {
      case kBackspace:
      case kCtrlS:
        if (length_ > 0) eraseLast();
        break;
      case kEscape:
      case kCtrlA:
        while (length_ > 0) eraseLast();
        break;
      case kCtrlD:  // the previous line's character at this place
        // buffer_ still holds the previous line until Enter: after ABCDE, with two characters
        // typed, this adds C.
        if (length_ < previousLength_ && length_ < kLineCapacity) append(buffer_[length_]);
        break;
      case kCtrlF:  // the rest of the previous line
        while (length_ < previousLength_ && length_ < kLineCapacity) append(buffer_[length_]);
        break;
      case kReturn: {
        ShowChar(kReturn);
        ShowChar(kLineFeed);
        std::copy_n(line_.begin(), length_, buffer_.begin());
        // The return sits behind the text, so buffer_ needs one place more than kLineCapacity.
        buffer_[length_] = kReturn;
        previousLength_ = length_;
        // The view points into buffer_ and holds only until the next line is entered. The cut
        // affects the view alone: with 45 characters typed and a limit of 40, Ctrl-F can still
        // retype all 45.
        return std::string_view(reinterpret_cast<const char*>(buffer_.data()),
                                static_cast<std::size_t>(std::clamp(maxLength, 0, length_)));
      }
      default: break;  // Ctrl-Z and the other control characters
    }
  }
}

bool TextWindow::KeyWaiting() {
  CheckBreak();
  const bool waiting = pc_.KeyAvailable();
  // Ended input breaks off only once no key is left, so keys still waiting are reported first.
  if (!waiting && (pc_.BreakPending() || pc_.InputExhausted())) BreakOff();
  return waiting;
}

void TextWindow::PauseMs(int milliseconds) { pc_.Sleep(milliseconds); }

void TextWindow::ResetTextMode() {
  pc_.SetTextMode();
  current_ = startup_;
}

}  // namespace applyform
