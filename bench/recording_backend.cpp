/*
 * Stands in for a screen and keyboard: Present stores the frames that changed, while the waits
 * move a virtual clock and hand out the scripted keys through Deliver. The first stored frame
 * turns allocation counting on, and the counts read at the first and last frames bracket the
 * program's own work. Once the script runs out, the program is told of the end of input once.
 */
#include "bench/recording_backend.h"

#include "bench/allocation_counter.h"

namespace bench {

void AddTyped(KeyScript& script, std::string_view bytes) {
  for (char c : bytes) script.push_back({static_cast<std::uint8_t>(c)});
}

RecordingBackend::RecordingBackend(KeyScript script, std::size_t frameCapacity)
    : script_(std::move(script)),
      now_(console::TimePoint{} + std::chrono::hours(1)),
      lastKeyAt_(now_) {
  frames_.reserve(frameCapacity);  // Present must not allocate: it runs while counting
}

void RecordingBackend::Present(const console::Display& display) {
  ++presents_;
  if (!frames_.empty() && frames_.back().cells == display.cells &&
      frames_.back().dac == display.dac && frames_.back().cursorRow == display.cursorRow &&
      frames_.back().cursorColumn == display.cursorColumn &&
      frames_.back().cursorShape == display.cursorShape &&
      frames_.back().blinkEnabled == display.blinkEnabled)
    return;
  // A full vector drops the frame, since growing it would allocate in the middle of the count.
  if (frames_.size() == frames_.capacity()) {
    overflowed_ = true;
    return;
  }
  frames_.push_back(display);
  // Read after the copy above and, for the first frame, before counting starts, so that frame's
  // own copy stays out of the difference.
  const std::uint64_t allocations = AllocationCount();
  if (frames_.size() == 1) {
    allocationsAtFirst_ = allocations;
    SetAllocationCounting(true);  // the program's key loop starts here
  }
  allocationsAtLast_ = allocations;
}

bool RecordingBackend::Deliver(console::InputSink& sink, bool keyWait) {
  if (next_ == script_.size()) {
    if (endDelivered_) return false;
    sink.EndOfInput();
    endDelivered_ = true;
    return true;
  }
  const ScriptedKey& key = script_[next_];
  if (!key.timed && !keyWait) return false;
  if (key.timed && now_ < lastKeyAt_ + key.after) return false;
  sink.Key(key.byte);
  lastKeyAt_ = now_;
  ++next_;
  return true;
}

void RecordingBackend::WaitInput(console::InputSink& sink, console::TimePoint deadline) {
  // A wait with no near deadline is a key read; shorter ones are sleeps and
  // retrace waits.
  const bool keyWait = deadline - now_ > std::chrono::seconds(1);
  if (next_ < script_.size() && script_[next_].timed) {
    const console::TimePoint due = lastKeyAt_ + script_[next_].after;
    // The clock stops at whichever comes first. With a key due in 300 ms and waits of 50 ms, five
    // waits pass without it and the sixth delivers it.
    if (due > now_) now_ = due < deadline ? due : deadline;
  }
  if (Deliver(sink, keyWait)) return;
  if (deadline > now_ && !keyWait) now_ = deadline;
}

void RecordingBackend::PollInput(console::InputSink& sink) {
  // Polling leaves the clock alone, and typed keys stay back for a real key wait.
  if (next_ < script_.size() && script_[next_].timed) Deliver(sink, false);
}

void RecordingBackend::Finish(const console::Display&) {}

}  // namespace bench
