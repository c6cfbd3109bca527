// Starting a program on a pseudo-terminal, the one way for the tests and
// the benchmark: the pair opened at a size (raw, with keys typed ahead, or
// as a shell leaves it), and in the child, the terminal made its
// controlling one and its standard streams.
#pragma once

#include <string_view>

namespace proc {

struct PseudoTerminal {
  int master = -1, slave = -1;  // both -1: it could not be opened
  explicit operator bool() const { return master >= 0; }
};

// A new pseudo-terminal of `rows` x `columns`. `raw`: its modes made raw,
// so keys typed before the program reads wait whole and unechoed; else as
// openpty makes them (cooked, echoing, as a shell leaves them).
// `typedAhead` is written to it at once; a short write counts as failure.
PseudoTerminal OpenPseudoTerminal(int rows, int columns, bool raw = false, std::string_view typedAhead = {});

// In a child after fork: a session of its own with the terminal as its
// controlling terminal and as standard input, output and error, its ends
// closed. Only calls that are safe after fork.
void TakeTerminal(const PseudoTerminal& terminal);

}  // namespace proc
