// Runs a built program as a user or a hostile environment would start it:
// with no terminal at all (its own session), or on a fresh 80x25
// pseudo-terminal as its controlling terminal; each standard stream a
// file, closed, /dev/full, a pipe no one reads or that terminal; with its own environment, a
// preparation in the child (a limit, another user, a full disk) and
// arguments. Standard output and error are collected from files.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

enum class Stream { File, Closed, DevFull, Terminal, PipeNoOneReads };

struct ProgramRunOptions {
  std::string binary;
  std::vector<std::string> arguments{};
  std::string keys{};  // standard input's content when it is a file
  Stream input = Stream::File;
  Stream output = Stream::File;
  Stream error = Stream::File;
  bool terminal = false;  // a pseudo-terminal; Stream::Terminal needs it
  std::string terminalKeys{};  // typed on the terminal before the program starts
  // Set (or, with no value, unset) in the child.
  std::vector<std::pair<std::string, std::optional<std::string>>> environment{};
  std::function<bool()> prepare{};  // in the child, last before exec; false: status 121
  bool unprivileged = false;        // as the user and group 65534, from a copy it can reach
};

struct ProgramRunResult {
  int status = -1;  // the exit status, or 128 + the signal; -1 when it had to be killed
  std::string output;
  std::string error;
  std::string terminal;  // everything the program wrote to the terminal
};

// In the current directory. A run that takes longer than 30 s is killed.
ProgramRunResult RunProgram(const ProgramRunOptions& options);

}  // namespace test_support
