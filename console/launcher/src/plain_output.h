// Plain text for the user beside the emulated screen: a line for standard
// output or standard error, built on the stack so that it goes out in one
// write.
#pragma once

#include <cstddef>
#include <string_view>

namespace console {

// One line of at most 510 bytes and its line end; what does not fit is cut.
class PlainLine {
 public:
  PlainLine& operator<<(std::string_view text);
  // Every control character shown as '?', so that a hostile argument
  // cannot drive the terminal.
  PlainLine& Shown(std::string_view text);
  std::string_view text() const { return {text_, used_}; }
  // The line with its line end, which always fits; once.
  std::string_view Ended() {
    text_[used_++] = '\n';
    return text();
  }

 private:
  void Put(char c) {
    if (used_ < sizeof text_ - 1) text_[used_++] = c;
  }
  char text_[512];
  std::size_t used_ = 0;
};

// "reader: write error: No space left on device" on standard error.
void WriteErrnoLine(std::string_view programName, std::string_view what, int errnoValue);

}  // namespace console
