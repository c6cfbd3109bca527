// The phases of both programs a test can bring them to on a PtyTerminal:
// the reader's start-up, title, menu bar, open drop-down and viewer; the
// form's start-up, opening fade, answering, prompt sweep and closing fade.
#pragma once

#include <span>

#include "pty_terminal.h"

namespace hardening {

enum class Program { Reader, Form };

struct Phase {
  const char* name;
  Program program;
  // Brings the program into the phase; false when it never got there.
  bool (*reach)(PtyTerminal&);
  // From the phase on to the next screen that stays as it is (the phase's
  // own for the reader's phases and the form's questions).
  bool (*settle)(PtyTerminal&);
};

std::span<const Phase> Phases();

}  // namespace hardening
