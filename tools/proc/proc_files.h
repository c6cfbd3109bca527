// Reading a process's files under /proc, the one way for the soak tool,
// the hardening tests and the benchmark: its status and io lines, its stat
// fields, the first numbers of schedstat and syscall.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace proc {

// The text of /proc/<pid>/<file>; empty when it cannot be read (the
// process gone).
std::string Read(pid_t pid, const char* file);

// The whitespace-separated words of /proc/<pid>/<file> (syscall: the
// call's number, then its arguments).
std::vector<std::string> Words(pid_t pid, const char* file);

// The number after "<key>:" on the line that starts with it ("VmRSS" in
// status, in kB; "wchar" in io); -1 when there is none.
long long Field(pid_t pid, const char* file, std::string_view key);

// Field `n` of /proc/<pid>/stat, numbered as proc(5) numbers them (3 the
// state, 14 utime, 15 stime), read after the command's last parenthesis
// (a command may hold spaces and parentheses); empty when there is none.
std::string StatField(pid_t pid, int n);

// The first number of /proc/<pid>/<file> (schedstat: nanoseconds on a
// CPU); -1 when there is none.
long long FirstNumber(pid_t pid, const char* file);

}  // namespace proc
