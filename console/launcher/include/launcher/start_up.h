// What both programs do before anything else, in this order: closed
// standard streams are opened on /dev/null (so that no file the program
// opens later takes their place), the command line is answered, a terminal
// that cannot draw the screen is refused, and a locale whose character set
// the screen's UTF-8 does not suit gets a warning. Run as a door, the drop
// file is read and its connection checked instead of the terminal.
#pragma once

#include "launcher/command_line.h"

namespace console {

// Returns only when the program should run; otherwise ends the process
// with the command line's status (0 or 2), 1 for a terminal that cannot
// draw, or 2 for a drop file at fault, having touched nothing.
void StartUp(int argc, char** argv, const CommandLineText& text);

}  // namespace console
