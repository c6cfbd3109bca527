/*
 * Stores each presented display that differs from the last one stored, up to a capacity fixed at
 * construction, and notes the allocation count with it. The first stored frame turns allocation
 * counting on.
 */
#include "bench/frame_recorder.h"

#include "bench/allocation_counter.h"

namespace bench {

FrameRecorder::FrameRecorder(std::size_t frameCapacity) {
  frames_.reserve(frameCapacity);  // Record must not allocate: it runs while counting
}

void FrameRecorder::Record(const console::Display& display) {
  if (!frames_.empty() && frames_.back().cells == display.cells &&
      frames_.back().dac == display.dac && frames_.back().cursorRow == display.cursorRow &&
      frames_.back().cursorColumn == display.cursorColumn &&
      frames_.back().cursorShape == display.cursorShape &&
      frames_.back().blinkEnabled == display.blinkEnabled)
    return;
  // Growing the vector here would itself be counted as an allocation, so a frame beyond the
  // capacity is dropped and only the flag tells of it.
  if (frames_.size() == frames_.capacity()) {
    overflowed_ = true;
    return;
  }
  frames_.push_back(display);
  const std::uint64_t allocations = AllocationCount();
  if (frames_.size() == 1) {
    allocationsAtFirst_ = allocations;
    SetAllocationCounting(true);  // the program's key loop starts here
  }
  allocationsAtLast_ = allocations;
}

}  // namespace bench
