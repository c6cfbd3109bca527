// The emulated PC on the user's terminal: a thin POSIX loop (poll on the
// terminal, the signals' self-pipe and a redirected standard input) over
// pure policies: the key decoder, the early keys, the fade of the user's
// screen, how the screen fits the terminal, job control; frames through
// the renderer, and every way out restoring the terminal as it was found.
// The caller (the launcher) opens the terminal and reads the environment.
#pragma once

#include <unistd.h>

#include <memory>

#include "console/backend.h"
#include "terminal/colour.h"

namespace console::terminal {

struct TerminalOptions {
  int ttyFd = -1;  // the terminal, our own open of it; the backend closes it
  // Keys as DOS bytes from this descriptor (a redirected standard input)
  // instead of the terminal's keys; -1: the terminal's. The terminal still
  // gives Ctrl-C and Ctrl-Z.
  int keysFd = -1;
  bool standardOutputIsTty = true;  // else the program's output goes to outputFd
  int outputFd = STDOUT_FILENO;
  ColourMode mode = ColourMode::Ansi16;
  bool mayAskColours = false;  // the terminal may be asked for its colours
  Repeat repeat = Repeat::None;  // what the terminal repeats on REP
};

// The terminal backend, or null when the terminal cannot be set up.
std::unique_ptr<Backend> OpenTerminalBackend(const TerminalOptions& options);

// Restores a terminal that a backend has set up, at once and without
// allocating (as a fatal signal does), for a way out that cannot unwind.
void RestoreTerminalAtOnce();

}  // namespace console::terminal
