#include "tty_output.h"

#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace console::terminal {
namespace {

volatile sig_atomic_t gWayOut = 0;
long gWayOutDeadlineMs = -1;  // main line only: set when the way out is first seen

long NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

// One wait for room: true when the write may be tried again. A poll that
// a signal cuts short counts as a wait, so the way out is seen at once.
bool WaitForRoom(int fd, long deadlineMs) {
  int timeout = 100;  // slices, so a signal between the check and poll is seen soon
  if (deadlineMs >= 0) {
    const long left = deadlineMs - NowMs();
    if (left <= 0) return false;
    if (left < timeout) timeout = static_cast<int>(left);
  }
  pollfd out{fd, POLLOUT, 0};
  const int ready = poll(&out, 1, timeout);
  if (ready > 0 && (out.revents & (POLLERR | POLLHUP | POLLNVAL))) return false;
  return true;
}

template <typename Deadline>
bool WriteWithin(int fd, const char* bytes, std::size_t count, Deadline deadline) {
  while (count > 0) {
    const ssize_t written = write(fd, bytes, count);
    if (written > 0) {
      bytes += written;
      count -= static_cast<std::size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!WaitForRoom(fd, deadline())) return false;
      continue;
    }
    return false;  // EIO, EPIPE: the terminal is gone, nothing can show the bytes
  }
  return true;
}

}  // namespace

void MakeNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

void BeginWayOut() { gWayOut = 1; }
bool OnWayOut() { return gWayOut != 0; }

bool WriteToTerminal(int fd, const char* bytes, std::size_t count) {
  return WriteWithin(fd, bytes, count, [] {
    if (!gWayOut) return -1L;
    if (gWayOutDeadlineMs < 0) gWayOutDeadlineMs = NowMs() + kWayOutPatienceMs;
    return gWayOutDeadlineMs;
  });
}

void WriteToTerminalSignalSafe(int fd, const char* bytes, std::size_t count) {
  const long deadline = NowMs() + kWayOutPatienceMs;
  WriteWithin(fd, bytes, count, [deadline] { return deadline; });
}

}  // namespace console::terminal
