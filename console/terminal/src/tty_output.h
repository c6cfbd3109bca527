// Writing to the terminal without ever being held by it. The terminal's
// descriptor is non-blocking; what it cannot take yet waits, in order, in
// one outbox, and the program goes on: it draws its next frame only once
// the terminal has taken the last (the stale rows of a frame still
// waiting are cut off), so a terminal that reads slowly always gets the
// latest screen. Where order with the terminal's modes matters (leaving
// them, a suspend), output is drained first, waiting for room in poll();
// once the program is on its way out on a signal, the rest of the output
// (the restore among it) has a short, fixed time to get through, so a
// terminal that stops reading can never hold a signal.
#pragma once

#include <cstddef>

#include "terminal/byte_sink.h"
#include "terminal/outbox.h"

namespace console::terminal {

// How long output may still wait for room once the program ends on a
// signal: the restore usually needs none; a terminal that stopped reading
// gets no more.
inline constexpr int kWayOutPatienceMs = 400;

// Makes `fd` non-blocking (it must be an open file description of ours,
// such as our own open of /dev/tty).
void MakeNonBlocking(int fd);

// What the terminal has not taken yet (one terminal a process).
Outbox& TerminalOutbox();

// Sends what waits as far as the terminal takes it now, never waiting.
// True when nothing waits any more.
bool SendWaiting(int fd);

// Puts `bytes` behind what waits and sends what the terminal takes now;
// waits for room only when the outbox is full. `frame`: a renderer's
// frame, whose rows may be cut while they wait (it goes in whole).
void QueueToTerminal(int fd, const char* bytes, std::size_t count, bool frame);

// Waits until the terminal has taken all that waits, as long as needed,
// or, once the way out has begun, at most until its patience runs out.
// False when something was left unwritten.
bool DrainToTerminal(int fd);

// Queues `bytes` and drains: written when it returns true.
bool WriteToTerminal(int fd, const char* bytes, std::size_t count);

// The way out begins: called from signal handlers (it only stores a flag)
// and from the main line.
void BeginWayOut();
bool OnWayOut();

// For signal handlers: what waits, then `bytes`, as WriteToTerminal on
// the way out, with only async-signal-safe calls.
void WriteToTerminalSignalSafe(int fd, const char* bytes, std::size_t count);

class TtySink final : public ByteSink {
 public:
  // `frames`: the sink of the renderer's frames.
  TtySink(int fd, bool frames) : fd_(fd), frames_(frames) {}
  void Write(const char* bytes, std::size_t count) override { QueueToTerminal(fd_, bytes, count, frames_); }

 private:
  int fd_;
  bool frames_;
};

}  // namespace console::terminal
