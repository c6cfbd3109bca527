// Output on its way to a terminal or a link that takes it only as fast as
// it can: it waits here, in order, and goes out as the other end takes
// it. When a newer frame is due, the rows of the last frame that have not
// begun to go out are cut off (the renderer then counts them as showing
// what they showed before it), so only the latest screen ever waits
// behind what is already on its way.
// Fixed size: no allocation, whatever is written.
#pragma once

#include <array>
#include <cstddef>

#include "terminal/byte_sink.h"
#include "terminal/renderer.h"

namespace console::terminal {

class Outbox final : public ByteSink {
 public:
  // How bytes go out when they must be escaped (a telnet link doubles
  // FFh): `count` bytes written to `out`, which has room for twice as
  // many; returns how many it wrote.
  using Escape = std::size_t (*)(const char* bytes, std::size_t count, char* out);
  constexpr explicit Outbox(Escape escape = nullptr) : escape_(escape) {}

  // A whole frame drawn afresh, escaped, and the way out.
  static constexpr std::size_t kSize = 2 * Renderer::kBufferSize + 256;

  // A frame's bytes, as the renderer hands them over (it holds them until
  // its next frame): its rows may be cut later. What does not fit is
  // dropped; whoever writes makes room first (Room).
  void Write(const char* bytes, std::size_t count) override;
  // Bytes that are never cut (a notice, a beep, a mode change), behind
  // the last frame. Returns how many of `count` it took (all, unless it is
  // full).
  std::size_t Add(const char* bytes, std::size_t count);

  // Drops the rows of the last frame from the first that has not begun to
  // go out; the renderer counts them as showing what they showed before,
  // and the end of a frame cut short takes their place, before anything
  // added after the frame. True when it cut.
  bool CutStaleRows(Renderer& renderer);

  bool Empty() const { return start_ == end_; }
  const char* data() const { return buffer_.data() + start_; }
  std::size_t size() const { return end_ - start_; }
  // Room for a write of `count` bytes (as escaped, at most twice as many).
  bool Room(std::size_t count) const { return buffer_.size() - end_ >= (escape_ ? 2 * count : count); }
  // `count` bytes from data() went out.
  void Sent(std::size_t count);
  // Nothing more can go out (the other end is gone).
  void Drop();

 private:
  std::size_t Take(const char* bytes, std::size_t count);
  // Where byte `rawOffset` of the last frame lies in the buffer, given
  // that byte `fromRaw` (no later) lies at `fromPlace`.
  std::size_t Place(std::size_t fromRaw, std::size_t fromPlace, std::size_t rawOffset) const;

  Escape escape_;
  const char* frame_ = nullptr;  // the last frame's bytes while it may be cut
  std::size_t frameStart_ = 0, frameEnd_ = 0;
  std::array<char, kSize> buffer_{};
  std::size_t start_ = 0, end_ = 0;
};

}  // namespace console::terminal
