#include "launcher/command_line.h"

#include <unistd.h>

#include "plain_output.h"
#include "console/fd_output.h"

#ifndef ZINTRA_VERSION
#error "ZINTRA_VERSION comes from the CMake project version"
#endif

namespace console {
namespace {

struct Option {
  std::string_view spelling;
  CommandLineAction action;
  bool takesValue = false;  // the next argument is its value, and nothing may follow
};

constexpr Option kOptions[] = {
    {"--help", CommandLineAction::Help},
    {"-h", CommandLineAction::Help},
    {"--version", CommandLineAction::Version},
    {"--door", CommandLineAction::Door, true},
};

constexpr int kUsageStatus = 2;  // a command line the program does not take
constexpr int kOutputFailedStatus = 1;

}  // namespace

CommandLineRequest ReadCommandLine(int argc, const char* const* argv) {
  if (argc < 2 || argv[1] == nullptr) return {};
  // The first argument decides, as a tool reading its options in order
  // acts on the first --help before it could refuse what follows.
  const std::string_view argument = argv[1];
  for (const Option& option : kOptions) {
    if (argument != option.spelling) continue;
    if (!option.takesValue) return {option.action, argument};
    if (argc < 3 || argv[2] == nullptr) return {CommandLineAction::MissingValue, argument};
    if (argc > 3 && argv[3] != nullptr) return {CommandLineAction::Unknown, argv[3]};
    return {option.action, argument, argv[2]};
  }
  return {CommandLineAction::Unknown, argument};
}

namespace {
int WriteToStandardOutput(std::string_view text, std::string_view name) {
  const int failure = WriteAll(STDOUT_FILENO, text.data(), text.size());
  if (failure == 0) return 0;
  WriteErrnoLine(name, "write error", failure);
  return kOutputFailedStatus;
}
}  // namespace

int AnswerCommandLine(const CommandLineRequest& request, const CommandLineText& text) {
  switch (request.action) {
    case CommandLineAction::Run:
    case CommandLineAction::Door: return -1;
    case CommandLineAction::MissingValue: {
      PlainLine line;
      line << text.name << ": option '";
      line.Shown(request.argument) << "' needs a value (see '" << text.name << " --help')";
      const std::string_view refusal = line.Ended();
      WriteAll(STDERR_FILENO, refusal.data(), refusal.size());
      return kUsageStatus;
    }
    case CommandLineAction::Help: return WriteToStandardOutput(text.usage, text.name);
    case CommandLineAction::Version: {
      PlainLine line;
      line << text.name << " (ZINTRA) " ZINTRA_VERSION;
      return WriteToStandardOutput(line.Ended(), text.name);
    }
    case CommandLineAction::Unknown: {
      const bool option = request.argument.size() > 1 && request.argument[0] == '-';
      PlainLine line;
      line << text.name << (option ? ": unknown option '" : ": unexpected argument '");
      line.Shown(request.argument) << "' (see '" << text.name << " --help')";
      const std::string_view refusal = line.Ended();
      WriteAll(STDERR_FILENO, refusal.data(), refusal.size());
      return kUsageStatus;
    }
  }
  return kUsageStatus;
}

}  // namespace console
