/*
 * Gathers text in a fixed buffer and passes it to a file descriptor through console::WriteAll, so
 * many small insertions cost few writes. Numbers and filtered text all go through the string_view
 * operator. The first write failure stays in failure_ and drops what follows, so callers can test
 * once, at the end, with EndOfOutput. That function does not flush, so text still in the buffer
 * has to be flushed before it is called.
 */
#include "reader_plain/text_output.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "console/fd_output.h"

namespace reader::plain {
namespace {

constexpr int kOutputLost = 1;

}  // namespace

TextOutput& TextOutput::operator<<(std::string_view text) {
  while (!text.empty() && failure_ == 0) {
    if (used_ == buffer_.size()) Flush();
    const std::size_t piece = std::min(text.size(), buffer_.size() - used_);
    std::memcpy(&buffer_[used_], text.data(), piece);
    used_ += piece;
    text.remove_prefix(piece);
  }
  return *this;
}

TextOutput& TextOutput::operator<<(int number) {
  char digits[12];
  std::size_t n = sizeof digits;
  // Negating as unsigned gives the right magnitude even for the lowest int, whose negation does
  // not fit an int.
  unsigned value = number < 0 ? 0u - static_cast<unsigned>(number) : static_cast<unsigned>(number);
  do {
    digits[--n] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  if (number < 0) digits[--n] = '-';
  return *this << std::string_view(digits + n, sizeof digits - n);
}

TextOutput& TextOutput::Printable(std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    *this << (byte < 0x20 || byte >= 0x7F ? std::string_view("?") : std::string_view(&c, 1));
  }
  return *this;
}

void TextOutput::Flush() {
  if (used_ > 0 && failure_ == 0) failure_ = console::WriteAll(fd_, buffer_.data(), used_);
  used_ = 0;
}

int EndOfOutput(const TextOutput& out, int status) {
  if (out.failure() == 0) return status;
  if (out.failure() == EPIPE) {
    // SIGPIPE was ignored where the program was started: end as by it.
    std::signal(SIGPIPE, SIG_DFL);
    std::raise(SIGPIPE);
    // Reached only if the raised signal did not end the process, for instance because it is
    // blocked; the status is then the one a shell reports for SIGPIPE.
    std::_Exit(128 + SIGPIPE);
  }
  TextOutput error(STDERR_FILENO);
  error << "reader: write error: " << std::strerror(out.failure()) << "\n";
  return kOutputLost;
}

}  // namespace reader::plain
