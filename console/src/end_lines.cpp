/*
 * Holds a program's closing message, prints it to standard error under the program's name, and
 * settles the exit code. WriteEndLines writes the note first, then reports any failure of standard
 * output, which turns exit code 0 into 1 but leaves other codes as they are.
 */
#include "src/end_lines.h"

#include <unistd.h>

#include "console/end_note.h"
#include "src/plain_output.h"
#include "terminal/fd_output.h"

namespace console {
namespace {

constexpr int kOutputLost = 1;

constexpr std::size_t kNoteSize = 500;
char note[kNoteSize];
std::size_t noteLength = 0;
std::string_view programName = "program";

}  // namespace

void LeaveEndNote(std::initializer_list<std::string_view> parts) {
  noteLength = 0;
  for (std::string_view part : parts)
    for (char c : part)
      if (noteLength < kNoteSize) note[noteLength++] = c;
}

std::string_view EndNote() { return {note, noteLength}; }

void ClearEndNote() { noteLength = 0; }

// Only the view is kept, so the characters must outlive WriteEndLines.
void SetProgramName(std::string_view name) { programName = name; }

int WriteEndLines(int exitCode) {
  if (noteLength > 0) {
    PlainLine line;
    line << programName << ": " << EndNote();
    const std::string_view text = line.Ended();
    terminal::WriteAll(STDERR_FILENO, text.data(), text.size());
    // Emptied so that a second call does not print it again.
    noteLength = 0;
  }
  const int lost = terminal::StandardOutputFailure();
  if (lost == 0) return exitCode;
  WriteErrnoLine(programName, "write error", lost);
  return exitCode == 0 ? kOutputLost : exitCode;
}

}  // namespace console
