#include "end_lines.h"

#include <unistd.h>

#include "console/end_note.h"
#include "plain_output.h"
#include "console/fd_output.h"

namespace console {
namespace {

constexpr int kOutputLost = 1;

std::string_view programName = "program";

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
  WriteErrnoLine(programName, "write error", lost);
  return exitCode == 0 ? kOutputLost : exitCode;
}

}  // namespace console
