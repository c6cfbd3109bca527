// The backend for a machine without a terminal (CI, pipes, cron): keys are
// the bytes of standard input as DOS bytes, the screen lives in memory only,
// and standard output receives the program's DOS output as UTF-8 text.
#pragma once

#include <memory>

#include "console/backend.h"

namespace console {

// Byte 03h of standard input is Ctrl-Break; its end is the end of input.
std::unique_ptr<Backend> MakeStdinBackend();

}  // namespace console
