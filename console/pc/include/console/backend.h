// What the emulated PC needs from the real machine: a place to show the
// display, a source of key bytes, a clock and a standard output.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "console/cell.h"

namespace console {

using Clock = std::chrono::steady_clock;
using TimePoint = Clock::time_point;

// Why the PC waits: for a key (no deadline), in a timed pause, or for the
// next edge of the vertical retrace.
enum class WaitReason { Key, Pause, Retrace };

// Where a backend delivers what the user typed, already as DOS bytes.
class InputSink {
 public:
  virtual void Key(std::uint8_t dosByte) = 0;  // extended keys arrive as 0, then the scan code
  virtual void Break() = 0;                    // Ctrl-Break (Ctrl-C on a terminal)
  virtual void EndOfInput() = 0;               // no key can ever come again
  // True while delivered keys wait unread. A scripted user types ahead but
  // presses Ctrl-Break (or stops typing) only once the program has read
  // what was typed before.
  virtual bool KeysWaiting() const { return false; }
 protected:
  ~InputSink() = default;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // A wait point: make the user see `display` (a terminal sends what changed).
  virtual void Present(const Display& display) = 0;

  // Deliver input into `sink` until at least one event was delivered or
  // `deadline` has passed. Never spins: blocks in the OS (or, for a scripted
  // backend, advances its virtual clock). A key wait's deadline is
  // TimePoint::max().
  virtual void WaitInput(InputSink& sink, WaitReason reason, TimePoint deadline) = 0;

  // Deliver whatever input is ready now without waiting.
  virtual void PollInput(InputSink& sink) = 0;

  virtual TimePoint Now() = 0;

  // True when standard output is the screen (teletype onto the display);
  // false when it is redirected and bytes go to WriteStandardOutput.
  virtual bool StandardOutputIsScreen() const = 0;

  // Redirected standard output: code page 437 bytes, CR and LF as DOS wrote them.
  virtual void WriteStandardOutput(const std::uint8_t* bytes, std::size_t count) = 0;

  virtual void Beep() {}

  // The program ends: restore the real terminal and leave `display` visible.
  virtual void Finish(const Display& display) = 0;
};

}  // namespace console
