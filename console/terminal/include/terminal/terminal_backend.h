// The emulated PC on the user's terminal (/dev/tty): raw keys through the
// key decoder, frames through the renderer, signals through a self-pipe,
// and every way out restoring the terminal as it was found.
#pragma once

#include <memory>

#include "console/backend.h"

namespace console::terminal {

// The terminal backend, or null when there is no terminal to run on.
std::unique_ptr<Backend> OpenTerminalBackend();

}  // namespace console::terminal
