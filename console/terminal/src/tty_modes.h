// The terminal's line discipline settings while a program runs.
#pragma once

#include <termios.h>

namespace console::terminal {

// The raw settings made from the ones found: every key reaches the
// program as it is typed, nothing is echoed or translated.
termios RawModes(const termios& found);

}  // namespace console::terminal
