// Opening a door session from the board's drop file: the file read and
// parsed, the connection it names checked. Nothing is sent to the caller
// here; a fault is reported for the launcher to write as one line.
#pragma once

#include <string_view>

#include "door/drop_file.h"

namespace door {

struct DoorSession {
  int inputFd = 0, outputFd = 1;
  bool telnet = false;  // an inherited telnet socket (both descriptors the same)
  long secondsLeft = 0;  // the caller's time left
  long baud = 0;         // the link's speed as the board gives it; 0 local
};

struct DoorOpenResult {
  bool ok = false;
  int line = 0;            // the drop file's line at fault; 0: the file itself
  std::string_view error;  // what is wrong
  int errnoValue = 0;      // for a file that cannot be read
};

// Reads the drop file at `path` (at most a few kilobytes) and checks its
// connection: a telnet handle must be an open, connected stream socket.
DoorOpenResult OpenDoorSession(const char* path, DoorSession& session);

// Whether `fd` is an open stream socket with a peer (no termios call).
bool IsConnectedStreamSocket(int fd);

}  // namespace door
