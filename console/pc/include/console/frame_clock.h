// VGA text mode refreshes at 70 Hz: which frame a time falls in, and when
// a frame starts, as the PC's retrace and the web page's blink count them.
#pragma once

#include <cstdint>

namespace console {

inline constexpr std::int64_t kNanosPerSecond = 1'000'000'000;
inline constexpr std::int64_t kFramesPerSecond = 70;

// The frame `nanos` after the clock's start falls in.
constexpr std::int64_t FrameAt(std::int64_t nanos) { return nanos * kFramesPerSecond / kNanosPerSecond; }

// Frame f starts at the first whole nanosecond at or after f/70 s, so that
// FrameAt(FrameStartNanos(f)) == f: an edge is never mistaken for the time
// before it.
constexpr std::int64_t FrameStartNanos(std::int64_t frame) {
  return (frame * kNanosPerSecond + kFramesPerSecond - 1) / kFramesPerSecond;
}

static_assert(FrameAt(FrameStartNanos(1)) == 1 && FrameAt(FrameStartNanos(1) - 1) == 0);
static_assert(FrameAt(FrameStartNanos(69)) == 69 && FrameStartNanos(70) == kNanosPerSecond);

}  // namespace console
