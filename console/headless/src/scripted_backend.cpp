#include "headless/scripted_backend.h"

#include <algorithm>

namespace console {

ScriptedBackend::ScriptedBackend(std::string_view keys, ScriptedOptions options) : options_(options) {
  AddKeys(keys);
  now_ = start_;
}

void ScriptedBackend::AddKeys(std::string_view keys) {
  for (char c : keys) script_.push_back(Event{Event::Kind::Key, static_cast<std::uint8_t>(c)});
}

void ScriptedBackend::AddBreak() { script_.push_back(Event{Event::Kind::Break, 0}); }

void ScriptedBackend::AddPause(int milliseconds) {
  script_.push_back(Event{Event::Kind::Pause, 0, milliseconds});
}

std::size_t ScriptedBackend::keysLeft() const {
  return static_cast<std::size_t>(std::count_if(script_.begin() + static_cast<std::ptrdiff_t>(next_), script_.end(),
                                                [](const Event& e) { return e.kind == Event::Kind::Key; }));
}

void ScriptedBackend::Present(const Display& display) {
  ++frames_;
  last_ = display;
  if (onPresent) onPresent(display);
}

// Nothing comes while delivered keys wait unread. Keys are typed ahead, a
// batch at a time (or one per key wait); a pause counts from the moment the
// keys before it were read; a break waits for those reads unless the options
// say otherwise.
bool ScriptedBackend::Deliver(InputSink& sink, bool keyWait) {
  if (sink.KeysWaiting()) return false;
  const bool oneAtATime = options_.typing == ScriptedOptions::Typing::AtEachKeyWait;
  std::size_t delivered = 0;
  while (next_ < script_.size() && delivered < kTypeAheadLimit) {
    const Event& event = script_[next_];
    if (event.kind == Event::Kind::Pause) {
      if (delivered > 0) break;
      if (!pausing_) {
        pausing_ = true;
        pauseEnd_ = now_ + std::chrono::milliseconds(event.milliseconds);
      }
      if (now_ < pauseEnd_) return false;
      pausing_ = false;
      pauseJustEnded_ = true;
      ++next_;
      continue;
    }
    if (event.kind == Event::Kind::Break) {
      if (delivered > 0 && options_.breakWaitsForReads) break;
      sink.Break();
      pauseJustEnded_ = false;
      ++next_;
      return true;
    }
    if (oneAtATime && !keyWait && !pauseJustEnded_) break;
    sink.Key(event.byte);
    pauseJustEnded_ = false;
    ++next_;
    ++delivered;
    if (oneAtATime) break;
  }
  if (delivered > 0) return true;
  if (next_ == script_.size() && !endSent_ && !options_.inputStaysOpen) {
    sink.EndOfInput();
    endSent_ = true;
    return true;
  }
  return false;
}

void ScriptedBackend::WaitInput(InputSink& sink, WaitReason reason, TimePoint deadline) {
  const bool keyWait = reason == WaitReason::Key;
  if (Deliver(sink, keyWait)) return;
  if (pausing_) {
    now_ = std::max(now_, std::min(deadline, pauseEnd_));
    if (now_ >= pauseEnd_) Deliver(sink, keyWait);
    return;
  }
  if (keyWait) {
    // Nothing can ever come: end the input (again) rather than wait for ever.
    options_.inputStaysOpen = false;
    endSent_ = true;
    sink.EndOfInput();
    return;
  }
  now_ = std::max(now_, deadline);  // virtual time: the wait costs nothing
}

void ScriptedBackend::PollInput(InputSink& sink) { Deliver(sink, false); }

void ScriptedBackend::WriteStandardOutput(const std::uint8_t* bytes, std::size_t count) {
  stdout_.append(reinterpret_cast<const char*>(bytes), count);
}

void ScriptedBackend::Finish(const Display& display) {
  (void)display;  // the last frame shown stays what was presented
  finished_ = true;
}

ScriptedRun RunScripted(const std::function<void(Pc&)>& program, std::string_view keys,
                        ScriptedOptions options) {
  ScriptedBackend backend(keys, options);
  return RunScripted(program, backend);
}

ScriptedRun RunScripted(const std::function<void(Pc&)>& program, ScriptedBackend& backend) {
  Pc pc(backend);
  ScriptedRun run;
  try {
    program(pc);
    run.ended = true;  // returning from the program is a normal exit
    run.exitCode = 0;
  } catch (const ProgramEnd& end) {
    run.ended = true;
    run.brokeOff = end.kind == ProgramEnd::Kind::Break;
    if (end.kind == ProgramEnd::Kind::Exit) run.exitCode = end.exitCode;
  }
  backend.Finish(pc.display());
  run.display = pc.display();
  run.lastShown = backend.lastPresented();
  run.standardOutput = backend.standardOutput();
  run.frames = backend.frames();
  return run;
}

}  // namespace console
