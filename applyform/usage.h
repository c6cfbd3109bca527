// What `applyform --help` says: the form, its keys, its file and its exit
// statuses.
#pragma once

#include "launcher/command_line.h"

namespace applyform {

// The help text repeats by hand what the code does, so the two have to change together: the keys
// follow the switch in ReadEditedLine, the cut of long answers follows the length RunForm passes
// to it, the backup and refusals follow OpenNewApplication, and 255 is the status BreakOff passes
// to ExitProgram. The raw string keeps its line breaks as typed and ends at the first closing
// parenthesis directly followed by a double quote, so that pair cannot appear in the text; the
// reverse order, as after XXXX:XXXX., does no harm.
inline constexpr console::CommandLineText kCommandLine{
    "applyform",
    R"(Usage: applyform [-h | --help | --version]

The application form for WEXL Net, the message network of QoRIX: fifteen
questions on a painted form, the answers written to WEXLNET.APP in the
current directory. A WEXLNET.APP already there with anything in it is kept
as WEXLNET.BAK first (replacing an older one).

Keys:
  Enter               end the answer (an empty answer is fine)
  Backspace, Ctrl-S   delete a character
  Esc, Ctrl-A         delete the whole answer
  Ctrl-D, Ctrl-F      retype one or all characters of the previous answer
  Ctrl-C              end at once: the file keeps its whole 128-byte blocks
Answers longer than 40 characters are cut in the file.
With no terminal the keys are the DOS key bytes of standard input.

Exit status:
  0    the form filled in and WEXLNET.APP written
  1    the terminal cannot draw the screen (TERM unset or dumb) or cannot
       be used (no descriptor left), or too little memory to start
  2    an argument the form does not take
  NNN  WEXLNET.APP could not be written ("Runtime error NNN at XXXX:XXXX."):
       3 path not found (also: removed while written), 4 too many open
       files, 5 access denied (read-only, not a regular file, a symbolic
       link, over 64 KiB, in use by another form), 101 disk full,
       150-162 disk faults
  255  ended by Ctrl-C, or by the end of standard input with no terminal
The form has no plain-text mode: on a terminal that cannot draw, fill it in
from a colour terminal such as xterm, or set TERM to this terminal's type.
)",
    {},
    false,
    console::CannotDraw::Refuse,
    "the form is a painted screen: fill it in from a colour terminal such as xterm, "
    "or set TERM to this terminal's own type"};

}  // namespace applyform
