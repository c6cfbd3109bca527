// A headless backend for tests and tools: keys from a script, a virtual
// clock (sleeps and retrace waits cost no real time), every frame counted,
// standard output captured. Allocation-free after construction.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/backend.h"
#include "console/pc.h"

namespace console {

class ScriptedBackend : public Backend {
 public:
  // `keys` are DOS bytes (0x00 0x50 is Down). After the last scripted event
  // comes the end of input. Keys are typed ahead; a break, and the end of
  // input, come only once the program has read every key before them.
  explicit ScriptedBackend(std::string_view keys = {}, bool standardOutputIsScreen = true);

  void AddKeys(std::string_view keys);
  void AddBreak();  // a Ctrl-Break at this point of the script
  // The rest of the script arrives only after `milliseconds` of virtual time
  // have passed from the moment the program has read every key before it.
  void AddPause(int milliseconds);

  // Called after each Present with the display, for tools that watch frames.
  std::function<void(const Display&)> onPresent;

  void Present(const Display& display) override;
  void WaitInput(InputSink& sink, TimePoint deadline) override;
  void PollInput(InputSink& sink) override;
  TimePoint Now() override { return now_; }
  bool StandardOutputIsScreen() const override { return stdoutIsScreen_; }
  void WriteStandardOutput(const std::uint8_t* bytes, std::size_t count) override;
  void Finish(const Display& display) override;

  int frames() const { return frames_; }
  bool finished() const { return finished_; }
  const std::string& standardOutput() const { return stdout_; }
  const Display& lastPresented() const { return last_; }
  TimePoint start() const { return start_; }

 private:
  struct Event {
    enum class Kind { Key, Break, Pause } kind;
    std::uint8_t byte;
    int milliseconds = 0;
  };
  bool Deliver(InputSink& sink);
  // Keys handed over per delivery, well within the type-ahead buffer.
  static constexpr std::size_t kTypeAheadLimit = 1024;

  std::vector<Event> script_;
  std::size_t next_ = 0;
  bool stdoutIsScreen_;
  TimePoint start_{};
  TimePoint now_{};
  int frames_ = 0;
  bool finished_ = false;
  bool endSent_ = false;
  bool pausing_ = false;
  TimePoint pauseEnd_{};
  std::string stdout_;
  Display last_{};
};

// The outcome of running a program under a ScriptedBackend.
struct ScriptedRun {
  bool ended = false;        // the program ended (exit or break)
  bool brokeOff = false;     // ended by a default break
  int exitCode = -1;         // for an ExitProgram
  Display display;           // the emulated display at the end
  Display lastShown;         // the last frame a user would have seen
  std::string standardOutput;
  int frames = 0;
};

// Runs `program` on a fresh Pc with the scripted keys.
ScriptedRun RunScripted(const std::function<void(Pc&)>& program, std::string_view keys,
                        bool standardOutputIsScreen = true);

}  // namespace console
