// What both programs do before anything else, in this order: closed
// standard streams are opened on /dev/null (so that no file the program
// opens later takes their place), the command line is answered, a terminal
// that cannot draw the screen is refused (or, for a program with a way
// without the screen, reported), and a locale whose character set the
// screen's UTF-8 does not suit gets a warning.
#pragma once

#include "launcher/command_line.h"

namespace console {

struct StartUpResult {
  CommandLineRequest commandLine;  // its action is Run
  // There is a terminal and its TERM cannot draw (CannotDraw::LeftToProgram).
  bool terminalCannotDraw = false;
};

// Returns only when the program should run; otherwise ends the process
// with the command line's status (0 or 2), or 1 for a terminal that cannot
// draw (CannotDraw::Refuse), having touched nothing.
StartUpResult StartUp(int argc, char** argv, const CommandLineText& text);

}  // namespace console
