// ncurses at its best on a PC-ANSI terminal (terminfo `ansi` or
// `pcansi`): the changed cells handed over as code page 437 bytes
// (legacy coding, so every byte is printable), eight colours with bold
// for the bright foregrounds, one refresh per frame into a pipe. The
// door's ANSI-BBS stream is weighed against it.
#pragma once

#include <map>
#include <vector>

#include "bench/ncurses_screen.h"
#include "bench/peer.h"

namespace bench {

class NcursesAnsi final : public Peer {
 public:
  NcursesAnsi(const char* term, int rows, int columns);
  bool ok() const override { return screen_.ok(); }
  void Prepare(const PeerFrame& frame) override;
  void Frame() override;
  std::uint64_t Drain(std::string* capture) override { return screen_.Drain(capture); }

 private:
  struct Put {
    int row, column;
    unsigned long character;  // chtype: the byte, its pair and attributes
  };
  int PairFor(int foreground, int background);

  NcursesScreen screen_;
  std::map<int, int> pairs_;
  int nextPair_ = 1;
  std::vector<Put> puts_;
  PeerCursor cursor_;
};

}  // namespace bench
