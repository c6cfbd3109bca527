#include "headless/scripted_backend.h"

#include <algorithm>

namespace console {

ScriptedBackend::ScriptedBackend(std::string_view keys, bool standardOutputIsScreen)
    : stdoutIsScreen_(standardOutputIsScreen) {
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

void ScriptedBackend::Present(const Display& display) {
  ++frames_;
  last_ = display;
  if (onPresent) onPresent(display);
}

// Keys are typed ahead, a batch whenever the buffer has been read empty;
// a break, and the end of the script, wait until the program has read every
// key before them.
bool ScriptedBackend::Deliver(InputSink& sink) {
  if (sink.KeysWaiting()) return false;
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
      ++next_;
      continue;
    }
    if (event.kind == Event::Kind::Break) {
      if (delivered > 0) break;
      sink.Break();
      ++next_;
      return true;
    }
    sink.Key(event.byte);
    ++next_;
    ++delivered;
  }
  if (delivered > 0) return true;
  if (next_ == script_.size() && !endSent_) {
    sink.EndOfInput();
    endSent_ = true;
    return true;
  }
  return false;
}

void ScriptedBackend::WaitInput(InputSink& sink, TimePoint deadline) {
  if (Deliver(sink)) return;
  if (pausing_) {
    now_ = std::max(now_, std::min(deadline, pauseEnd_));
    if (now_ >= pauseEnd_) Deliver(sink);
    return;
  }
  if (deadline == TimePoint::max()) {
    // Nothing can ever come: say so again rather than wait for ever.
    sink.EndOfInput();
    return;
  }
  now_ = std::max(now_, deadline);  // virtual time: the wait costs nothing
}

void ScriptedBackend::PollInput(InputSink& sink) { Deliver(sink); }

void ScriptedBackend::WriteStandardOutput(const std::uint8_t* bytes, std::size_t count) {
  stdout_.append(reinterpret_cast<const char*>(bytes), count);
}

void ScriptedBackend::Finish(const Display& display) {
  (void)display;  // the last frame shown stays what was presented
  finished_ = true;
}

ScriptedRun RunScripted(const std::function<void(Pc&)>& program, std::string_view keys,
                        bool standardOutputIsScreen) {
  ScriptedBackend backend(keys, standardOutputIsScreen);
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
