// The command line both programs share: --help and --version answer and
// end the program; anything else given is refused with a usage hint. Each
// program gives its own name and usage text as data.
#pragma once

#include <string_view>

namespace console {

struct CommandLineText {
  std::string_view name;   // "reader": the start of every line on standard error
  std::string_view usage;  // the --help text, ending in a line end
};

enum class CommandLineAction { Run, Help, Version, Unknown };

struct CommandLineRequest {
  CommandLineAction action = CommandLineAction::Run;
  std::string_view argument;  // the refused argument, for Unknown
};

// The first argument decides: --help (or -h) and --version answer, any
// other is refused. No arguments: run.
CommandLineRequest ReadCommandLine(int argc, const char* const* argv);

// Carries out a request other than Run: the usage or "reader (ZINTRA)
// 7.0.0" on standard output, or one line naming the refused argument on
// standard error. Returns the exit status: 0, 2 for a refusal, 1 when
// standard output could not take the text; -1 for Run.
int AnswerCommandLine(const CommandLineRequest& request, const CommandLineText& text);

}  // namespace console
