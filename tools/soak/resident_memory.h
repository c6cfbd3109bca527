// How much memory a running process holds, for the soak tool and the
// hardening tests that watch a program under load.
#pragma once

#include <sys/types.h>

namespace soak {

// The resident set (VmRSS) of process `pid` in KiB, or -1 when unknown.
long ResidentKiB(pid_t pid);

}  // namespace soak
