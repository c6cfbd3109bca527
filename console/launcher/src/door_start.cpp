#include "door_start.h"

#include <unistd.h>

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

void StartDoor(std::string_view programName, const char* path) {
  const door::DoorOpenResult opened = door::OpenDoorSession(path, session);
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
