// The command line both programs share: --help and --version answer and
// end the program; --door FILE runs it as a BBS door on the caller's
// connection that the drop file FILE names; anything else given is
// refused with a usage hint. Each
// program gives its own name and usage text as data.
#pragma once

#include <string_view>

namespace console {

struct CommandLineText {
  std::string_view name;   // "reader": the start of every line on standard error
  std::string_view usage;  // the --help text, ending in a line end
};

// MissingValue: an option that takes a value came last, without it.
enum class CommandLineAction { Run, Help, Version, Door, Unknown, MissingValue };

struct CommandLineRequest {
  CommandLineAction action = CommandLineAction::Run;
  std::string_view argument;  // the refused argument (Unknown), or the option (MissingValue)
  const char* value = nullptr;  // the option's value: the drop file for Door
};

// The first argument decides: --help (or -h) and --version answer,
// --door takes the next one as its drop file, any other is refused, as is
// anything after --door FILE. No arguments: run.
CommandLineRequest ReadCommandLine(int argc, const char* const* argv);

// Carries out a request other than Run: the usage or "reader (ZINTRA)
// 7.0.0" on standard output, or one line naming the refused argument on
// standard error. Returns the exit status: 0, 2 for a refusal, 1 when
// standard output could not take the text; -1 for Run and Door.
int AnswerCommandLine(const CommandLineRequest& request, const CommandLineText& text);

}  // namespace console
