// termbox (Debian libtermbox-dev, 1.1) as a peer: the changed cells with
// tb_change_cell, one tb_present per frame (termbox compares its back
// buffer with its front buffer itself). termbox needs a terminal to start
// on, so it starts on a pseudo-terminal of the wanted size, whose
// descriptor then becomes a pipe that is counted. It has no 24-bit colour
// and no blink; colour 0 means "default" to it, so black goes as entry 16
// (also black), and the 16 PC colours go as palette entries 0-15.
#pragma once

#include <vector>

#include "bench/peer.h"
#include "bench/pipe_capture.h"

namespace bench {

class TermboxPeer final : public Peer {
 public:
  TermboxPeer(ColourMode mode, int rows, int columns);
  ~TermboxPeer() override;

  bool ok() const override { return ok_; }
  void Prepare(const PeerFrame& frame) override;
  void Frame() override;
  std::uint64_t Drain(std::string* capture) override;

  static bool Supports(ColourMode mode) { return mode != ColourMode::TrueColour; }

 private:
  struct Put {
    int row, column;
    std::uint32_t glyph;
    std::uint16_t foreground, background;
  };
  ColourMode mode_;
  PipeCapture pipe_;
  bool ok_ = false;
  int master_ = -1, slave_ = -1;
  std::vector<Put> puts_;
  int cursorRow_ = -1, cursorColumn_ = -1;
};

}  // namespace bench
