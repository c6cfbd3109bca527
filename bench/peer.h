// A screen library as a renderer of the recorded frames. The benchmark
// hands it each frame's changed cells (Prepare, not timed: colour pairs,
// pens and the like are worked out there), times its Frame, and then
// collects what it wrote (Drain, not timed).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "bench/peer_frames.h"

namespace bench {

// The screen libraries the benchmark runs beside our renderer, in the
// order of every table: the one list of who they are and how their final
// screens may differ from ours.
enum class PeerId { NcursesBest, Termbox, Tickit };
struct PeerKind {
  PeerId id;
  const char* name;  // in the tables, the stream files and the JSON lines
  // How far a colour component of its final screen may be from ours in
  // 24-bit colour: ncurses sends the near-blacks 000001h-000007h as 000008h.
  int trueColourTolerance;
  bool blinks;  // termbox cannot blink
};
inline constexpr std::array<PeerKind, 3> kPeers = {{
    {PeerId::NcursesBest, "ncurses-best", 8, true},
    {PeerId::Termbox, "termbox", 0, false},
    {PeerId::Tickit, "tickit", 0, true},
}};
inline constexpr std::size_t kPeerCount = kPeers.size();
constexpr std::size_t Index(PeerId id) { return static_cast<std::size_t>(id); }
static_assert(kPeers[Index(PeerId::Tickit)].id == PeerId::Tickit, "the table in the order of PeerId");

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
