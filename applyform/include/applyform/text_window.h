// The text window layer of the form program: writes at a cursor in a
// current colour, edited line input, a key test, a pause, a mode reset and
// its own Ctrl-Break handling. Positions are column 1-80, row 1-25.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "console/pc.h"

namespace applyform {

class TextWindow {
 public:
  static constexpr int kLineCapacity = 126;  // characters; CR LF complete the 128 bytes

  // Starts the layer: takes the startup attribute (the attribute under the
  // emulated cursor, blink cleared: 07h after the mode set a program starts
  // with), turns off the default break handling and installs its own.
  explicit TextWindow(console::Pc& pc);

  console::Attribute CurrentAttribute() const { return current_; }
  console::Attribute StartupAttribute() const { return startup_; }
  void SetCurrentAttribute(console::Attribute attribute) { current_ = attribute; }

  void SetForeground(int colour);  // 0-15; clears blink, keeps background
  void SetBackground(int colour);  // 0-7; keeps foreground and blink
  void PlaceCursor(int column, int row);  // ignored outside the screen
  int CursorColumn() const;  // 1-80
  int CursorRow() const;     // 1-25

  void ShowText(std::string_view text);  // code page 437 bytes
  void ShowChar(std::uint8_t byte);
  void EndLine();  // 13, 10
  void ClearWindow();

  // The line as typed, cut to maxLength characters; valid until the next read.
  std::string_view ReadEditedLine(int maxLength);

  bool KeyWaiting();
  void PauseMs(int milliseconds);
  void ResetTextMode();

  console::Pc& pc() { return pc_; }

 private:
  void CheckBreak();  // at every screen write and key read
  [[noreturn]] void BreakOff();  // "^C", line end, exit code 255
  std::uint8_t ReadKey();
  void Put(std::uint8_t byte);  // one byte of teletype, no break check
  void LineFeed();

  console::Pc& pc_;
  console::Attribute startup_ = 0x07;
  console::Attribute current_ = 0x07;
  // The DOS input buffer, kept between reads so Ctrl-D and Ctrl-F can
  // retype the previous line; line_ is the line being typed.
  std::array<std::uint8_t, 128> buffer_{};
  std::array<std::uint8_t, 128> line_{};
  int previousLength_ = 0;
  int length_ = 0;
};

}  // namespace applyform
