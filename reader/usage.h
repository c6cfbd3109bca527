// What `reader --help` says: the program, its ways to read, its keys and
// its exit statuses; and the options it takes beyond --help and --version.
#pragma once

#include "launcher/command_line.h"

namespace reader {

// The help text below is written by hand, not built from this table, so an option added or renamed
// here must be changed there as well. The value of --color is optional: both "--color" and
// "--color=never" are accepted.
inline constexpr console::ProgramOption kOptions[] = {
    {"--list"},
    {"--print"},
    {"--color", console::OptionValue::Optional},
    {"--plain"},
};

// The raw string keeps line breaks and blanks exactly as typed, so its columns are aligned by hand
// and its lines start at the left margin. A closing parenthesis directly followed by a double
// quote would end the literal early. The text repeats facts fixed elsewhere and has to follow
// them: the thirteen entries, the keys, and the exit statuses, such as the 1 that EndOfOutput
// returns for lost output. Status 130 is 128 plus SIGINT's number, 2.
inline constexpr console::CommandLineText kCommandLine{
    "reader",
    R"(Usage: reader [--plain]
       reader --list
       reader --print NAME... [--color[=WHEN]]
       reader -h | --help | --version

Issue 7 of ZINTRA, the electronic magazine of QoRIX: a title picture with a
menu bar, drop-down menus of the issue's thirteen entries and an article
viewer, on an emulated 80x25 PC text screen.

Options:
  --list          list the entries, one a line: name, menu, title, credit
  --print NAME... print the named entries (or all of them: all) as UTF-8
                  text, each under its title and credit
  --color[=WHEN]  with --print: the two coloured entries' colours as SGR
                  always, never, or auto (the default: when standard
                  output is a terminal and NO_COLOR is unset or empty);
                  --color alone means always
  --plain         read line by line: the menus as numbered lists, an
                  entry by its number or name, paged on a terminal (through
                  $PAGER when it is set), q to go back or quit. A terminal
                  whose TERM cannot draw (unset, empty or dumb) gets this.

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
  file (the farewell and the printed text go to standard output)

Exit status:
  0    quit from the menu (or, line by line, with q or the end of input);
       the list or the entries printed
  1    the terminal cannot be used (no descriptor left), too little memory
       to start, or standard output could not take the farewell or the text
  2    an argument the reader does not take, or no entry of that name
  130  ended by Ctrl-C, or by the end of standard input with no terminal
A closed pipe ends the output quietly, as SIGPIPE does.
)",
    kOptions,
    true,
    console::CannotDraw::LeftToProgram,
};

}  // namespace reader
