/*
 * Turns a drop file path into the one session this process keeps, or ends the process. StartDoor
 * has to succeed before DoorSessionToRun gives anything but null, and a failed open never returns
 * to the caller.
 */
#include "door_start.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "console/fd_output.h"
#include "plain_output.h"

namespace console {
namespace {

constexpr int kBadDropFile = 2;

door::DoorSession session;
bool haveSession = false;

}  // namespace

void StartDoor(std::string_view programName, std::string_view path) {
  // The path as open() takes it; one longer than any path cannot be one.
  char pathText[PATH_MAX];
  door::DoorOpenResult opened;
  // Strictly less, so that the terminating zero still fits: with a PATH_MAX of 4096, 4095 bytes
  // pass and 4096 are refused.
  if (path.size() < sizeof pathText) {
    path.copy(pathText, path.size());
    pathText[path.size()] = '\0';
    opened = door::OpenDoorSession(pathText, session);
  } else {
    opened.error = "cannot open";
    opened.errnoValue = ENAMETOOLONG;
  }
  if (opened.ok) {
    haveSession = true;
    return;
  }
  PlainLine line;
  line << programName << ": ";
  line.Shown(path);
  if (opened.line > 0) {
    char number[16];
    const auto written = std::to_chars(number, number + sizeof number, opened.line);
    line << ":" << std::string_view(number, static_cast<std::size_t>(written.ptr - number));
  }
  line << ": " << opened.error;
  if (opened.errnoValue != 0) line << ": " << std::strerror(opened.errnoValue);
  const std::string_view text = line.Ended();
  WriteAll(STDERR_FILENO, text.data(), text.size());
  std::_Exit(kBadDropFile);
}

const door::DoorSession* DoorSessionToRun() { return haveSession ? &session : nullptr; }

}  // namespace console
