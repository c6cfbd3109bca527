// A screen library as a renderer of the recorded frames. The benchmark
// hands it each frame's changed cells (Prepare, not timed: colour pairs,
// pens and the like are worked out there), times its Frame, and then
// collects what it wrote (Drain, not timed).
#pragma once

#include <cstdint>
#include <string>

#include "bench/peer_frames.h"

namespace bench {

class Peer {
 public:
  virtual ~Peer() = default;
  virtual bool ok() const = 0;
  virtual void Prepare(const PeerFrame& frame) = 0;
  virtual void Frame() = 0;
  // Bytes written since the last Drain, appended to `capture` when given.
  virtual std::uint64_t Drain(std::string* capture) = 0;
};

// A code of `mode` as the colour number screen libraries take: RGB as
// 0xRRGGBB, a palette index, or an ANSI colour 0-15.
std::uint32_t LibraryColour(ColourMode mode, std::uint32_t code);

}  // namespace bench
