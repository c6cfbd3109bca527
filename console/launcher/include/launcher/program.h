// Running a program on the emulated PC: chooses the terminal backend when
// there is a terminal and the headless one when there is none, and makes
// every way out restore the terminal.
#pragma once

#include <memory>

#include "console/backend.h"
#include "console/pc.h"

namespace console {

using ProgramMain = void (*)(Pc& pc);
// Puts a layer of the caller's around the chosen backend (the issue
// preview watches its sources while the program waits for keys).
using BackendLayer = std::unique_ptr<Backend> (*)(std::unique_ptr<Backend> chosen);

// Runs `program` to its end (its return, ExitProgram or a default break,
// each unwinding its stack) and returns the process exit code. A default
// break re-raises SIGINT after the terminal is restored, so the shell sees
// the usual status of a program ended by Ctrl-C.
int RunProgram(ProgramMain program, BackendLayer layer = nullptr);

}  // namespace console
