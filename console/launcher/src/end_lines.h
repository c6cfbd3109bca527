// What the launcher writes to standard error once the terminal is
// restored: the program's end note, and a failed standard output.
#pragma once

#include <string_view>

namespace console {

// The name that begins the launcher's own lines ("reader: write error: ...").
void SetProgramName(std::string_view name);
std::string_view ProgramName();

// Writes "<name>: <end note>", then "<name>: write error: <reason>" if standard
// output lost text. Returns the exit status to end with: `exitCode`, or 1
// where a run that would end in success lost its output.
int WriteEndLines(int exitCode);

}  // namespace console
