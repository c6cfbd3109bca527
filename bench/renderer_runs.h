// The recorded frames through every renderer in one colour mode.
#pragma once

#include <cstdint>
#include <string>

#include "bench/shown_frame.h"
#include "bench/workloads.h"

namespace bench {

struct ModeFigures {
  std::string workload;
  ColourMode mode = ColourMode::Palette256;
  std::size_t frames = 0;
  std::uint64_t bytes = 0;             // our renderer
  std::uint64_t ncursesBytes = 0;
  std::uint64_t naiveBytes = 0;
  std::uint64_t lowerBoundBytes = 0;
  std::uint64_t scrollLowerBoundBytes = 0;  // when the terminal may scroll too
  std::int64_t cpuNsPerFrame = 0;         // median
  std::int64_t ncursesCpuNsPerFrame = 0;  // median
  std::uint64_t rendererAllocations = 0;  // during our renderer's frames
  std::uint64_t programAllocations = 0;   // the program's key loop, first frame to last
  std::uint64_t programAllocationsToEnd = 0;
  double instructionsPerFrame = -1;         // callgrind; -1: not measured
  double ncursesInstructionsPerFrame = -1;
  bool ncursesOk = true;
  std::string breakdown, ncursesBreakdown;  // where the bytes go
};

// `repeats`: how often the CPU timings are taken (the median is over all).
ModeFigures RunRenderers(const Recording& recording, ColourMode mode, int repeats);

}  // namespace bench
