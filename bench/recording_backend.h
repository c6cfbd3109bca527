// A headless backend that keeps a copy of every frame a program presents,
// so that all renderers are fed the identical sequence. Keys come from a
// script on a virtual clock: no real time passes.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "console/backend.h"

namespace bench {

struct ScriptedKey {
  std::uint8_t byte;
  // Typed keys reach only a program that waits for a key (as a person types
  // at a prompt); a timed key arrives anywhere once `after` has passed
  // since the key before it (so a key test can see it).
  bool timed = false;
  std::chrono::milliseconds after{0};
};

using KeyScript = std::vector<ScriptedKey>;

void AddTyped(KeyScript& script, std::string_view bytes);

class RecordingBackend final : public console::Backend {
 public:
  RecordingBackend(KeyScript script, std::size_t frameCapacity);

  void Present(const console::Display& display) override;
  void WaitInput(console::InputSink& sink, console::TimePoint deadline) override;
  void PollInput(console::InputSink& sink) override;
  console::TimePoint Now() override { return now_; }
  bool StandardOutputIsScreen() const override { return true; }
  void WriteStandardOutput(const std::uint8_t*, std::size_t) override {}
  void Finish(const console::Display& display) override;

  // Frames that differ from the one before them (a wait point with nothing
  // new to show is no frame for any terminal).
  const std::vector<console::Display>& frames() const { return frames_; }
  std::size_t presents() const { return presents_; }
  std::size_t keysLeft() const { return script_.size() - next_; }
  bool overflowed() const { return overflowed_; }
  // Allocation counts seen at the first and the last recorded frame.
  std::uint64_t allocationsAtFirstFrame() const { return allocationsAtFirst_; }
  std::uint64_t allocationsAtLastFrame() const { return allocationsAtLast_; }

 private:
  bool Deliver(console::InputSink& sink, bool keyWait);

  KeyScript script_;
  std::size_t next_ = 0;
  console::TimePoint now_;
  console::TimePoint lastKeyAt_;
  std::vector<console::Display> frames_;
  std::size_t presents_ = 0;
  bool overflowed_ = false;
  bool endDelivered_ = false;
  std::uint64_t allocationsAtFirst_ = 0, allocationsAtLast_ = 0;
};

}  // namespace bench
