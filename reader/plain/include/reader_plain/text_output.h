// Plain text to a file descriptor (standard output, a pager's pipe),
// gathered in a fixed buffer so that a long entry goes out in few writes.
// The first failure is kept and stops further writes.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace reader::plain {

class TextOutput {
 public:
  explicit TextOutput(int fd) : fd_(fd) {}
  TextOutput(const TextOutput&) = delete;
  TextOutput& operator=(const TextOutput&) = delete;
  ~TextOutput() { Flush(); }

  TextOutput& operator<<(std::string_view text);
  TextOutput& operator<<(int number);
  // Printable ASCII; every other byte shown as '?', so that what a user
  // typed or gave (a control character, a raw 9Bh CSI, broken UTF-8)
  // cannot drive the terminal. Names and answers are ASCII.
  TextOutput& Printable(std::string_view text);
  void Flush();
  // The errno of the first failed write, or 0.
  int failure() const { return failure_; }

 private:
  int fd_;
  int failure_ = 0;
  std::array<char, 4096> buffer_{};
  std::size_t used_ = 0;
};

// For a standard output that failed: a reader gone (EPIPE) ends the
// program quietly as SIGPIPE does by default; any other failure is reported
// as "reader: write error: ..." and gives status 1. Returns `status` when
// nothing failed.
int EndOfOutput(const TextOutput& out, int status);

}  // namespace reader::plain
