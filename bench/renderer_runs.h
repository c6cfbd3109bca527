// The recorded frames through every renderer in one colour mode: ours,
// ncurses as the benchmark used it before (every cell each frame, blanks
// with foreground 0), ncurses at its best, termbox, libtickit, the naive
// renderer, and the floors. Each stream is kept, fed into libvterm, and
// its final screen checked against ours.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bench/peer.h"
#include "bench/shown_frame.h"
#include "bench/workloads.h"
#include "terminal/colour.h"

namespace bench {

struct PeerFigures {
  PeerId id = PeerId::NcursesBest;
  std::string name;  // its kPeers name
  bool measured = false;
  std::string note;  // why not, or what differs in the final screen
  std::uint64_t bytes = 0;
  std::uint64_t firstFrameBytes = 0;  // of `bytes`: the first frame, the whole screen
  std::int64_t cpuNsPerFrame = 0;  // median
  std::int64_t cpuNsMean = 0;
  std::int64_t vtermCpuNs = -1;    // libvterm over the whole stream
  int screenDifferences = -1;      // cells of the final screen unlike ours in libvterm
  std::string stream;              // what it wrote
};

struct ModeFigures {
  std::string workload;
  ColourMode mode = ColourMode::Palette256;
  int terminalRows = console::kRows, terminalColumns = console::kColumns;
  std::size_t frames = 0;
  std::uint64_t bytes = 0;  // our renderer
  std::uint64_t firstFrameBytes = 0;  // of `bytes`: the first frame, the whole screen
  std::int64_t cpuNsMean = 0;         // beside cpuNsPerFrame, the median
  std::uint64_t ncursesBytes = 0;
  std::uint64_t naiveBytes = 0;
  std::uint64_t lowerBoundBytes = 0;
  std::uint64_t scrollLowerBoundBytes = 0;  // when the terminal may scroll too
  std::uint64_t textFloorBytes = 0;
  std::uint64_t colourFloorBytes = 0;  // the text floor and the least colour changes
  double maxFrameOverFullRedraw = 0;       // worst frame's bytes / drawing that screen afresh
  // CPU medians, the timer's own cost taken off.
  std::int64_t cpuNsPerFrame = 0;          // median
  std::int64_t maxFrameCpuNs = 0;          // the slowest frame (median over the passes)
  std::int64_t fullRedrawCpuNs = 0;        // drawing a frame's screen afresh (median)
  // Each frame against drawing its own screen afresh (a new renderer's
  // first frame), the medians of both over the same passes: the worst.
  double maxFrameCpuOverFullRedraw = 0;
  std::size_t maxFrameCpuOverFullRedrawAt = 0;  // that frame
  std::int64_t maxFrameCpuOverFullRedrawOurs = 0, maxFrameCpuOverFullRedrawAfresh = 0;
  std::int64_t unchangedFrameCpuNs = 0;    // a frame in which nothing changed (median)
  std::int64_t ncursesCpuNsPerFrame = 0;   // median
  std::uint64_t rendererAllocations = 0;   // during our renderer's frames
  std::uint64_t programAllocations = 0;    // the program's key loop, first frame to last
  std::uint64_t programAllocationsToEnd = 0;
  double instructionsPerFrame = -1;  // callgrind; -1: not measured
  double ncursesInstructionsPerFrame = -1;
  bool ncursesOk = true;
  std::string breakdown, ncursesBreakdown, ncursesBestBreakdown;  // where the bytes go
  std::string stream;        // ours
  std::string asciiRepeatStream;        // ours where only ASCII repeats (tmux)
  std::uint64_t asciiRepeatBytes = 0;
  std::string noRepeatStream;           // ours with no REP (xterm, xterm.js)
  std::uint64_t noRepeatBytes = 0;
  std::int64_t vtermCpuNs = -1;
  std::vector<PeerFigures> peers;

  const PeerFigures* Peer(PeerId id) const {
    for (const PeerFigures& p : peers)
      if (p.id == id) return &p;
    return nullptr;
  }
};

struct RunOptions {
  int repeats = 5;
  // What an empty timed region costs (TimerOverheadNs): taken off every
  // per-frame median.
  std::int64_t timerOverheadNs = 0;
  int terminalRows = console::kRows, terminalColumns = console::kColumns;
  bool oldNcurses = true;  // the reference as the benchmark used it before
  bool keepStreams = true;
  // What our renderer may repeat with REP: any glyph, as xterm, libvterm
  // and xterm.js do; a second stream repeats only ASCII, for tmux.
  console::terminal::Repeat repeat = console::terminal::Repeat::Any;
};

ModeFigures RunRenderers(const Recording& recording, ColourMode mode, const RunOptions& options);

}  // namespace bench
