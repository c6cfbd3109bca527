/*
 * Cuts the bytes of a descriptor into lines within one fixed buffer. The unread bytes lie from
 * start_ up to end_; ReadLine searches them for a newline and calls Fill until one turns up. A
 * returned line points into this object's storage, so it holds only until the next ReadLine.
 */
#include "line_input.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace reader::plain {

bool LineInput::Fill() {
  if (ended_) return false;
  if (start_ > 0) {  // keep the partial line at the front
    std::memmove(buffer_.data(), buffer_.data() + start_, end_ - start_);
    end_ -= start_;
    start_ = 0;
  }
  for (;;) {
    // There must be room left, since a read of 0 bytes would pass for the end of input; both
    // callers see to that.
    const ssize_t got = read(fd_, buffer_.data() + end_, buffer_.size() - end_);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ended_ = true;
      return false;
    }
    end_ += static_cast<std::size_t>(got);
    return true;
  }
}

void LineInput::SkipPastLineEnd() {
  start_ = end_ = 0;
  while (Fill()) {
    const auto* newline = static_cast<const char*>(std::memchr(buffer_.data(), '\n', end_));
    if (newline != nullptr) {
      // Bytes after the newline stay for the next ReadLine.
      start_ = static_cast<std::size_t>(newline - buffer_.data()) + 1;
      return;
    }
    end_ = 0;
  }
}

std::optional<std::string_view> LineInput::ReadLine() {
  for (;;) {
    const char* begin = buffer_.data() + start_;
    const auto* newline = static_cast<const char*>(std::memchr(begin, '\n', end_ - start_));
    if (newline != nullptr) {
      std::string_view line(begin, static_cast<std::size_t>(newline - begin));
      start_ += line.size() + 1;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      return line;
    }
    if (start_ == 0 && end_ == buffer_.size()) {
      // Too long for an answer: its start stands for it, the rest is dropped.
      std::memcpy(cut_.data(), buffer_.data(), cut_.size());
      SkipPastLineEnd();
      return std::string_view(cut_.data(), cut_.size());
    }
    if (!Fill()) {
      // A last line without a newline is still returned; the call after it gives none.
      if (start_ == end_) return std::nullopt;
      const std::string_view line(buffer_.data() + start_, end_ - start_);
      start_ = end_;
      return line;
    }
  }
}

}  // namespace reader::plain
