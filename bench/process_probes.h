// The reader as a whole process in a pseudo-terminal (80x25,
// TERM=xterm-256color): how long until its first frame is complete, what
// it costs to `cat` the same bytes, and the CPU it uses while it waits for
// a key.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

struct ProcessFigures {
  bool ok = false;
  std::string note;
  double readerFirstFrameMs = 0;  // median, fork to the end of the first frame
  double catFirstFrameMs = 0;     // median, fork to the last byte of the same frame
  std::size_t firstFrameBytes = 0;
  double idleCpuMs = 0;           // utime + stime over the two-second wait
  double idleCpuRuntimeMs = 0;    // the scheduler's runtime over the same wait (finer)
  long readerPeakKb = 0;          // VmHWM of the reader
};

ProcessFigures ProbeReaderProcess(const std::string& readerPath, int runs);

// A program's first frame on a terminal that answers the colour queries
// and Device Attributes (`answersColours`), or only Device Attributes:
// the median time from fork to the first thing shown (the end of its
// first frame, or the first colour set of the fade of the user's screen);
// -1 when none came within 5 s. Run in a scratch directory.
double FirstFrameMs(const std::string& programPath, bool answersColours, int runs);

}  // namespace bench
