/*
 * Reads the drop file whole into one static buffer, lets ParseDropFile pick out the fields, and
 * copies the caller's time, speed and descriptors into the session. A telnet handle is adopted
 * only once IsConnectedStreamSocket accepts it; a standard-streams connection needs no such check.
 * Each failure returns early with ok still false.
 */
#include "door/door_session.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace door {
namespace {

// A drop file is a few hundred bytes; one far larger is no drop file.
constexpr std::size_t kMostBytes = 16384;
char dropFileText[kMostBytes];  // the parsed fields' names point into it

}  // namespace

// F_GETFD fails on a closed descriptor, SO_TYPE on one that is no socket, and getpeername on a
// socket without a peer, such as a listening one.
bool IsConnectedStreamSocket(int fd) {
  if (fd < 0 || fcntl(fd, F_GETFD) < 0) return false;
  int type = 0;
  socklen_t length = sizeof type;
  if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM) return false;
  sockaddr_storage peer{};
  socklen_t peerLength = sizeof peer;
  return getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0;
}

DoorOpenResult OpenDoorSession(const char* path, DoorSession& session) {
  DoorOpenResult result;
  const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    result.error = "cannot open";
    result.errnoValue = errno;
    return result;
  }
  std::size_t size = 0;
  for (;;) {
    const ssize_t got = read(fd, dropFileText + size, kMostBytes - size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      result.error = "cannot read";
      // Saved before close, which may change errno.
      result.errnoValue = errno;
      close(fd);
      return result;
    }
    if (got == 0) break;
    size += static_cast<std::size_t>(got);
    // A full buffer must end the loop: the next read would ask for 0 bytes and return 0, which
    // looks like the end of the file.
    if (size == kMostBytes) {
      close(fd);
      result.error = "too long for a drop file";
      return result;
    }
  }
  close(fd);
  const DropFileResult parsed = ParseDropFile({dropFileText, size});
  if (!parsed.ok) {
    result.line = parsed.line;
    result.error = parsed.error;
    return result;
  }
  session.secondsLeft = parsed.fields.secondsLeft;
  session.baud = parsed.fields.baud;
  if (parsed.fields.connection == Connection::TelnetSocket) {
    if (!IsConnectedStreamSocket(parsed.fields.socketHandle)) {
      result.line = 2;
      result.error = "comm handle: not an open, connected socket";
      return result;
    }
    session.inputFd = session.outputFd = parsed.fields.socketHandle;
    session.telnet = true;
  } else {
    session.inputFd = STDIN_FILENO;
    session.outputFd = STDOUT_FILENO;
    session.telnet = false;
  }
  result.ok = true;
  return result;
}

}  // namespace door
