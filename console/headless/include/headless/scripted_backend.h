// A headless backend for tests, tools and the benchmark: keys from a
// script, a virtual clock (sleeps and retrace waits cost no real time),
// every frame counted, standard output captured. While a program runs it
// allocates only to capture redirected output or to grow the script.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/backend.h"
#include "console/pc.h"

namespace console {

// How the scripted user types. The defaults suit most tests: keys typed
// ahead, a break only once what came before it was read, the input ended
// once the script has run out.
struct ScriptedOptions {
  bool standardOutputIsScreen = true;
  enum class Typing {
    // A batch of keys whenever the program has read every key before them.
    Ahead,
    // One key each time the program waits for a key, as a person types at
    // a prompt after seeing what the last key did. The first key after a
    // pause is pressed when the pause ends, wherever the program is; other
    // keys never reach a program that only tests for keys.
    AtEachKeyWait,
  } typing = Typing::Ahead;
  // False: a break comes in the same delivery as the keys before it, as a
  // real keyboard can send keys and Ctrl-C before the program reads any.
  bool breakWaitsForReads = true;
  // True: when the script has run out the input ends only at a key wait
  // (nothing else would end it), so that a key test keeps seeing no key
  // and a test can still add keys from a frame.
  bool inputStaysOpen = false;
};

class ScriptedBackend : public Backend {
 public:
  // `keys` are DOS bytes (0x00 0x50 is Down). After the last scripted event
  // comes the end of input, once the program has read every key before it.
  explicit ScriptedBackend(std::string_view keys = {}, ScriptedOptions options = {});

  void AddKeys(std::string_view keys);
  void AddBreak();  // a Ctrl-Break at this point of the script
  // The rest of the script arrives only after `milliseconds` of virtual time
  // have passed from the moment the program has read every key before it.
  void AddPause(int milliseconds);
  // From now on the script's end ends the input (as without inputStaysOpen).
  void CloseInput() { options_.inputStaysOpen = false; }

  // Called after each Present with the display, for tools that watch frames.
  std::function<void(const Display&)> onPresent;

  void Present(const Display& display) override;
  void WaitInput(InputSink& sink, WaitReason reason, TimePoint deadline) override;
  void PollInput(InputSink& sink) override;
  TimePoint Now() override { return now_; }
  bool StandardOutputIsScreen() const override { return options_.standardOutputIsScreen; }
  void WriteStandardOutput(const std::uint8_t* bytes, std::size_t count) override;
  void Finish(const Display& display) override;

  int frames() const { return frames_; }
  bool finished() const { return finished_; }
  const std::string& standardOutput() const { return stdout_; }
  const Display& lastPresented() const { return last_; }
  TimePoint start() const { return start_; }
  std::size_t keysLeft() const;  // scripted keys not yet delivered

 private:
  struct Event {
    enum class Kind { Key, Break, Pause } kind;
    std::uint8_t byte;
    int milliseconds = 0;
  };
  bool Deliver(InputSink& sink, bool keyWait);
  // Keys handed over per delivery, well within the type-ahead buffer.
  static constexpr std::size_t kTypeAheadLimit = 1024;

  ScriptedOptions options_;
  std::vector<Event> script_;
  std::size_t next_ = 0;
  TimePoint start_{};
  TimePoint now_{};
  int frames_ = 0;
  bool finished_ = false;
  bool endSent_ = false;
  bool pausing_ = false;
  bool pauseJustEnded_ = false;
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
                        ScriptedOptions options = {});
// The same on a backend the caller has scripted (pauses, breaks, a frame
// watcher) and not run a program on yet.
ScriptedRun RunScripted(const std::function<void(Pc&)>& program, ScriptedBackend& backend);

}  // namespace console
