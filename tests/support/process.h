// Small process and file helpers for tests that drive a built program.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace test_support {

struct CommandResult {
  int exitStatus = -1;  // as the shell reports it; -1 when it could not run
  std::string output;   // standard output
};

// Runs `command` through the shell and collects its standard output.
CommandResult RunCommand(const std::string& command);

struct HeadlessRun {
  int waitStatus = -1;  // as waitpid reports it
  std::string output;   // standard output
};

// Runs `binary` in a session of its own, so with no controlling terminal
// (the programs then run headless), `keys` on standard input (at most a
// pipe's worth) and standard output collected.
HeadlessRun RunWithoutATerminal(const std::string& binary, const std::string& keys);

// The whole content of a file; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// How long a poll goes on and how often it looks. The bound is generous: it
// only turns a hang into a failure.
struct Patience {
  std::chrono::milliseconds limit{10'000};
  std::chrono::milliseconds interval{20};
};

// Polls until `done` holds; false when it still does not after the limit.
bool WaitUntil(const std::function<bool()>& done, Patience patience = {});

}  // namespace test_support
