#include "end_lines.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "console/end_note.h"
#include "plain_output.h"
#include "console/fd_output.h"

namespace console {
namespace {

constexpr int kOutputLost = 1;

std::string_view programName = "program";

[[noreturn]] void EndByBrokenPipe() {
  std::signal(SIGPIPE, SIG_DFL);
  std::raise(SIGPIPE);
  std::_Exit(128 + SIGPIPE);
}

}  // namespace

void SetProgramName(std::string_view name) { programName = name; }
std::string_view ProgramName() { return programName; }

int WriteEndLines(int exitCode) {
  if (!EndNote().empty()) {
    PlainLine line;
    line << programName << ": " << EndNote();
    const std::string_view text = line.Ended();
    WriteAll(STDERR_FILENO, text.data(), text.size());
    ClearEndNote();
  }
  const int lost = StandardOutputFailure();
  if (lost == 0) return exitCode;
  // A pipe no one reads (`reader | true`) after a run that went well: the
  // usual end of a program in a pipeline, by SIGPIPE and without a word.
  // A program that failed keeps its status and its reason, whatever
  // standard output is.
  if (lost == EPIPE && exitCode == 0) EndByBrokenPipe();
  WriteErrnoLine(programName, "write error", lost);
  return exitCode == 0 ? kOutputLost : exitCode;
}

}  // namespace console
