#include "bench/renderer_runs.h"

#include <memory>
#include <vector>

#include "bench/allocation_counter.h"
#include "bench/byte_counter.h"
#include "bench/cpu_clock.h"
#include "bench/lower_bound.h"
#include "bench/naive_renderer.h"
#include "bench/ncurses_renderer.h"
#include "bench/sequence_breakdown.h"
#include "terminal/renderer.h"

namespace bench {

ModeFigures RunRenderers(const Recording& recording, ColourMode mode, int repeats) {
  ModeFigures f;
  f.workload = recording.workload;
  f.mode = mode;
  f.frames = recording.frames.size();
  f.programAllocations = recording.allocationsDuringFrames;
  f.programAllocationsToEnd = recording.allocationsToEnd;

  std::vector<ShownFrame> shown;
  shown.reserve(recording.frames.size());
  for (const console::Display& d : recording.frames) shown.push_back(Show(d, mode));
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const ShownFrame* before = i == 0 ? nullptr : &shown[i - 1];
    f.lowerBoundBytes += LowerBoundBytes(before, shown[i]);
    f.scrollLowerBoundBytes += LowerBoundWithScrollBytes(before, shown[i]);
  }

  {
    ByteCounter counter;
    auto naive = std::make_unique<NaiveRenderer>(counter, mode);
    for (std::size_t i = 0; i < shown.size(); ++i) naive->Frame(shown[i], recording.frames[i]);
    f.naiveBytes = counter.bytes();
  }
  {
    SequenceBreakdown breakdown;
    auto renderer = std::make_unique<console::terminal::Renderer>(breakdown, mode);
    for (const console::Display& d : recording.frames) renderer->Frame(d);
    f.breakdown = breakdown.Summary();
  }

  std::vector<std::int64_t> ours, theirs;
  ours.reserve(f.frames * static_cast<std::size_t>(repeats));
  theirs.reserve(f.frames * static_cast<std::size_t>(repeats));
  for (int repeat = 0; repeat < repeats; ++repeat) {
    ByteCounter counter;
    auto renderer = std::make_unique<console::terminal::Renderer>(counter, mode);
    const std::uint64_t before = AllocationCount();
    SetAllocationCounting(true);
    for (const console::Display& d : recording.frames) {
      const std::int64_t t0 = ThreadCpuNs();
      renderer->Frame(d);
      ours.push_back(ThreadCpuNs() - t0);
    }
    SetAllocationCounting(false);
    if (repeat == 0) {
      f.bytes = counter.bytes();
      f.rendererAllocations = AllocationCount() - before;
    }
  }
  for (int repeat = 0; repeat < repeats; ++repeat) {
    NcursesRenderer curses(mode);
    if (!curses.ok()) {
      f.ncursesOk = false;
      break;
    }
    std::uint64_t bytes = 0;
    SequenceBreakdown breakdown;
    for (const console::Display& d : recording.frames) {
      const std::int64_t t0 = ThreadCpuNs();
      curses.Frame(d);
      theirs.push_back(ThreadCpuNs() - t0);
      bytes += curses.Drain(repeat == 0 ? &breakdown : nullptr);
    }
    if (repeat == 0) {
      f.ncursesBytes = bytes;
      f.ncursesBreakdown = breakdown.Summary();
    }
  }
  f.cpuNsPerFrame = Median(ours);
  f.ncursesCpuNsPerFrame = Median(theirs);
  return f;
}

}  // namespace bench
