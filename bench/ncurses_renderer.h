// ncurses (Debian libncursesw) as a renderer: every frame's cells through
// mvadd_wch with extended colour pairs, one refresh per frame, the output
// going into a pipe that is counted. TERM is xterm-256color, which sends
// palette indices only, so the 24-bit mode gets the nearest palette colour.
#pragma once

#include <cstdint>
#include <vector>

#include "bench/ncurses_screen.h"
#include "bench/shown_frame.h"
#include "terminal/byte_sink.h"

namespace bench {

class NcursesRenderer {
 public:
  explicit NcursesRenderer(ColourMode mode);
  ~NcursesRenderer() = default;
  NcursesRenderer(const NcursesRenderer&) = delete;
  NcursesRenderer& operator=(const NcursesRenderer&) = delete;

  bool ok() const { return screen_.ok(); }

  // Hands ncurses the whole frame and refreshes; the bytes stay in the pipe
  // until Drain, so that only ncurses's own work is inside a timed Frame.
  void Frame(const console::Display& display);
  // Bytes written since the last Drain; `tap` sees them too.
  std::uint64_t Drain(console::terminal::ByteSink* tap = nullptr);

 private:
  int PairFor(int foreground, int background);
  int TerminalColour(std::uint32_t code) const;

  ColourMode mode_;
  NcursesScreen screen_;
  std::vector<int> pairs_;  // (foreground * 256 + background) -> pair, 0: none yet
  int nextPair_ = 1;
  int cursorVisible_ = -1;
};

}  // namespace bench
