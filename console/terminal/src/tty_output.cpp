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
// Static, so that a signal handler reaches it, and made once.
Outbox gOutbox;

long NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

// The main line's deadline: none until the way out, then its patience.
long WayOutDeadline() {
  if (!gWayOut) return -1L;
  if (gWayOutDeadlineMs < 0) gWayOutDeadlineMs = NowMs() + kWayOutPatienceMs;
  return gWayOutDeadlineMs;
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

enum class Written { All, Full, Gone };

// Writes until done or the terminal is full; `written` is told each part.
template <typename Progress>
Written WriteSome(int fd, const char*& bytes, std::size_t& count, Progress written) {
  while (count > 0) {
    const ssize_t sent = write(fd, bytes, count);
    if (sent > 0) {
      bytes += sent;
      count -= static_cast<std::size_t>(sent);
      written(static_cast<std::size_t>(sent));
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Written::Full;
    return Written::Gone;  // EIO, EPIPE: the terminal is gone, nothing can show the bytes
  }
  return Written::All;
}

// What waits in the outbox, as far as the terminal takes it now.
Written SendFromOutbox(int fd) {
  const char* bytes = gOutbox.data();
  std::size_t count = gOutbox.size();
  const Written result = WriteSome(fd, bytes, count, [](std::size_t sent) { gOutbox.Sent(sent); });
  if (result == Written::Gone) gOutbox.Drop();
  return result;
}

template <typename Deadline>
bool WriteWithin(int fd, const char* bytes, std::size_t count, Deadline deadline) {
  for (;;) {
    switch (WriteSome(fd, bytes, count, [](std::size_t) {})) {
      case Written::All: return true;
      case Written::Gone: return false;
      case Written::Full:
        if (!WaitForRoom(fd, deadline())) return false;
    }
  }
}

}  // namespace

void MakeNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

Outbox& TerminalOutbox() { return gOutbox; }

bool SendWaiting(int fd) { return SendFromOutbox(fd) != Written::Full; }

bool DrainToTerminal(int fd) {
  for (;;) {
    switch (SendFromOutbox(fd)) {
      case Written::All: return true;
      case Written::Gone: return false;
      case Written::Full:
        if (!WaitForRoom(fd, WayOutDeadline())) return false;
    }
  }
}

void QueueToTerminal(int fd, const char* bytes, std::size_t count, bool frame) {
  if (frame) {
    if (!gOutbox.Room(count)) DrainToTerminal(fd);
    // Else given up: on the way out, to a terminal that reads nothing.
    if (gOutbox.Room(count)) gOutbox.Write(bytes, count);
  } else {
    while (count > 0) {
      const std::size_t taken = gOutbox.Add(bytes, count);
      bytes += taken;
      count -= taken;
      if (count > 0 && !DrainToTerminal(fd)) break;
    }
  }
  SendFromOutbox(fd);
}

bool WriteToTerminal(int fd, const char* bytes, std::size_t count) {
  QueueToTerminal(fd, bytes, count, false);
  return DrainToTerminal(fd);
}

void BeginWayOut() { gWayOut = 1; }
bool OnWayOut() { return gWayOut != 0; }

void WriteToTerminalSignalSafe(int fd, const char* bytes, std::size_t count) {
  const long deadline = NowMs() + kWayOutPatienceMs;
  // What waits first: its last sequence may have gone out only in part.
  const bool waitingSent = WriteWithin(fd, gOutbox.data(), gOutbox.size(), [deadline] { return deadline; });
  gOutbox.Drop();
  if (waitingSent) WriteWithin(fd, bytes, count, [deadline] { return deadline; });
}

}  // namespace console::terminal
