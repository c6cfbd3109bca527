// ncurses (Debian libncursesw) at its best: only the changed cells handed
// over, each with its real attribute, colour pairs made in Prepare, one
// refresh per frame into a pipe. TERM=xterm-direct in 24-bit mode (real
// RGB), xterm-256color otherwise.
#pragma once

#include <map>
#include <vector>

#include "bench/peer.h"
#include "bench/ncurses_screen.h"

namespace bench {

class NcursesBest final : public Peer {
 public:
  NcursesBest(ColourMode mode, int rows, int columns);
  ~NcursesBest() override = default;

  bool ok() const override { return screen_.ok(); }
  void Prepare(const PeerFrame& frame) override;
  void Frame() override;
  std::uint64_t Drain(std::string* capture) override;

 private:
  struct Put {
    int row, column, pair;
    wchar_t glyph;
    bool blink;
  };
  int PairFor(std::uint32_t foreground, std::uint32_t background);

  ColourMode mode_;
  NcursesScreen screen_;
  std::map<std::uint64_t, int> pairs_;
  int nextPair_ = 1;
  std::vector<Put> puts_;
  PeerCursor cursor_;
};

}  // namespace bench
