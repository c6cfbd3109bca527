// Lines typed or piped on a file descriptor, read into a fixed buffer; the
// terminal's own line editing (canonical mode) is left as it is.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace reader::plain {

class LineInput {
 public:
  explicit LineInput(int fd) : fd_(fd) {}

  // The next line without its line end (and a CR before it); a line longer
  // than the buffer is cut. None at the end of input or on a read error.
  std::optional<std::string_view> ReadLine();

 private:
  bool Fill();  // reads more; false at the end
  void SkipPastLineEnd();
  int fd_;
  std::array<char, 256> buffer_{};
  std::array<char, 64> cut_{};  // the start of a line too long for the buffer
  std::size_t start_ = 0, end_ = 0;
  bool ended_ = false;
};

}  // namespace reader::plain
