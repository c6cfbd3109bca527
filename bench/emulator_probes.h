// Real terminal emulators fed the recorded streams: a tmux pane, xterm
// under Xvfb, and headless xterm.js (node). Each stream is `cat` into the
// emulator from a fresh start; the emulator process's own CPU time while
// it takes the stream in (the scheduler's runtime, in ns) is the figure,
// the least over the repeats.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct EmulatorRun {
  std::string emulator;  // "tmux", "xterm", "xterm.js"
  bool ok = false;
  std::string note;
  std::vector<std::int64_t> cpuNs;  // per stream file, in the order given; -1 not measured
  // tmux and xterm: every feed's figure, per stream file, in the order fed
  // (each repeat feeds the files one after the other).
  std::vector<std::vector<std::int64_t>> feeds;
};

EmulatorRun MeasureTmux(const std::vector<std::string>& files, int rows, int columns, int repeats);
EmulatorRun MeasureXterm(const std::vector<std::string>& files, int rows, int columns, int repeats);
// `script`: bench/xtermjs_feed.mjs, with its node_modules beside it.
EmulatorRun MeasureXtermJs(const std::string& script, const std::vector<std::string>& files, int rows,
                           int columns, int repeats);

}  // namespace bench
