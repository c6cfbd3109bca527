// The door's output on its way to the caller: a frame's bytes, each FFh
// doubled on a telnet link, sent as the link takes them; a stale frame's
// rows that have not gone out can be cut off.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "door/telnet.h"
#include "terminal/byte_sink.h"
#include "terminal/renderer.h"

namespace door {

class Outbox final : public console::terminal::ByteSink {
 public:
  explicit Outbox(bool telnet) : telnet_(telnet) {}
  void Write(const char* bytes, std::size_t count) override {
    frame_ = bytes;
    frameStart_ = end_;
    const std::size_t room = buffer_.size() - end_;
    if (telnet_) {
      // Each byte may become two: taken in halves of the room left.
      while (count > 0 && buffer_.size() - end_ >= 2) {
        const std::size_t part = std::min(count, (buffer_.size() - end_) / 2);
        end_ += EscapeTelnetData(bytes, part, buffer_.data() + end_);
        bytes += part;
        count -= part;
      }
      return;
    }
    const std::size_t part = std::min(count, room);
    std::copy_n(bytes, part, buffer_.data() + end_);
    end_ += part;
  }
  bool Empty() const { return start_ == end_; }
  const char* data() const { return buffer_.data() + start_; }
  std::size_t size() const { return end_ - start_; }
  void Sent(std::size_t count) {
    start_ += count;
    if (start_ == end_) start_ = end_ = 0;
  }
  void Drop() { start_ = end_ = 0; }

  // Where byte `rawOffset` of the last frame written lies in the outbox
  // (FFh doubled before it on a telnet link).
  std::size_t Place(std::size_t rawOffset) const {
    std::size_t place = frameStart_ + rawOffset;
    if (telnet_)
      for (std::size_t i = 0; i < rawOffset; ++i) place += static_cast<std::uint8_t>(frame_[i]) == kIac;
    return place;
  }
  // Whether `place` waits in the outbox, not yet sent.
  bool Unsent(std::size_t place) const { return place >= start_ && place < end_; }
  // Drops what waits from `place` on.
  void CutAt(std::size_t place) { end_ = place; }

 private:
  bool telnet_;
  const char* frame_ = nullptr;  // the renderer's bytes of the last frame, still held by it
  std::size_t frameStart_ = 0;
  // A whole frame drawn afresh, doubled, and the way out.
  std::array<char, 2 * console::terminal::Renderer::kBufferSize + 256> buffer_{};
  std::size_t start_ = 0, end_ = 0;
};

}  // namespace door
