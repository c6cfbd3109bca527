// Writing to the terminal without ever being held by it. The terminal's
// descriptor is non-blocking; a write waits for room in poll(), and gives
// up waiting once the program is on its way out on a signal: from then on
// the rest of the output (the restore among it) has a short, fixed time to
// get through, so a terminal that stops reading can never hold a signal.
#pragma once

#include <cstddef>

#include "terminal/byte_sink.h"

namespace console::terminal {

// How long output may still wait for room once the program ends on a
// signal: the restore usually needs none; a terminal that stopped reading
// gets no more.
inline constexpr int kWayOutPatienceMs = 400;

// Makes `fd` non-blocking (it must be an open file description of ours,
// such as our own open of /dev/tty).
void MakeNonBlocking(int fd);

// Writes all of `bytes`, waiting for room as long as needed, or, once the
// way out has begun, at most until its patience runs out. False when
// something was left unwritten.
bool WriteToTerminal(int fd, const char* bytes, std::size_t count);

// The way out begins: called from signal handlers (it only stores a flag)
// and from the main line.
void BeginWayOut();
bool OnWayOut();

// For signal handlers: as WriteToTerminal on the way out, with only
// async-signal-safe calls.
void WriteToTerminalSignalSafe(int fd, const char* bytes, std::size_t count);

class TtySink : public ByteSink {
 public:
  explicit TtySink(int fd) : fd_(fd) {}
  void Write(const char* bytes, std::size_t count) override { WriteToTerminal(fd_, bytes, count); }

 private:
  int fd_;
};

}  // namespace console::terminal
