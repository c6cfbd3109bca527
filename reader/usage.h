// What `reader --help` says: the program, its keys and its exit statuses.
#pragma once

#include "launcher/command_line.h"

namespace reader {

inline constexpr console::CommandLineText kCommandLine{
    "reader",
    R"(Usage: reader [-h | --help | --version]

Issue 7 of ZINTRA, the electronic magazine of QoRIX: a title picture with a
menu bar, drop-down menus of the issue's thirteen entries and an article
viewer, on an emulated 80x25 PC text screen.

Keys:
  Left, Right   move along the menu bar
  Enter         open a drop-down, or the highlighted entry
  Up, Down      move in a drop-down; scroll an article by a line
  PgUp, PgDn    scroll an article by a page
  Esc           close the drop-down or the article
  Ctrl-C        end at once
Enter on "Quit" ends the reader with its farewell on standard output.
With no terminal the keys are the DOS key bytes of standard input.

Files:
  none: the issue is built into the program, which reads and writes no
  file (the farewell goes to standard output)

Exit status:
  0    quit from the menu
  1    the terminal cannot draw the screen (TERM unset or dumb) or cannot
       be used (no descriptor left), too little memory to start, or
       standard output could not take the farewell
  2    an argument the reader does not take
  130  ended by Ctrl-C, or by the end of standard input with no terminal
)"};

}  // namespace reader
