/*
 * Turns argv into a request and then carries out a request that ends the program. ReadCommandLine
 * walks the arguments once and stops at the first one that asks for help or the version or has to
 * be refused; otherwise the request keeps the action Run, with the options and operands gathered.
 * AnswerCommandLine prints the answer or, through RefusalOf and RefuseArgument, the refusal, and
 * returns the exit status. The request holds only views into argv and the caller's option table,
 * so both must outlive it.
 */
#include "launcher/command_line.h"

#include <unistd.h>

#include <algorithm>

#include "plain_output.h"
#include "console/fd_output.h"

#ifndef ZINTRA_VERSION
#error "ZINTRA_VERSION comes from the CMake project version"
#endif

namespace console {
namespace {

struct SharedOption {
  std::string_view spelling;
  CommandLineAction action;
};

constexpr SharedOption kSharedOptions[] = {
    {"--help", CommandLineAction::Help},
    {"-h", CommandLineAction::Help},
    {"--version", CommandLineAction::Version},
};

constexpr int kUsageStatus = 2;  // a command line the program does not take
constexpr int kOutputFailedStatus = 1;

// A lone "-" and an empty argument count as operands; "--" passes as an option.
bool LooksLikeOption(std::string_view argument) { return argument.size() > 1 && argument[0] == '-'; }

// Also carries Help and Version, which stop the reading in the same way as a refusal.
CommandLineRequest Refused(CommandLineRequest request, CommandLineAction action, std::string_view argument) {
  request.action = action;
  request.argument = argument;
  return request;
}

}  // namespace

GivenOption CommandLineRequest::Option(std::string_view spelling) const {
  for (std::size_t i = 0; i < table.size() && i < kMaxProgramOptions; ++i)
    if (table[i].spelling == spelling) return options[i];
  return {};
}

CommandLineRequest ReadCommandLine(int argc, const char* const* argv, const CommandLineText& text) {
  CommandLineRequest request;
  // Cut to the size of the options array, so that an index found in the table always fits it;
  // table entries past the eighth are not recognised.
  request.table = text.options.first(std::min(text.options.size(), kMaxProgramOptions));
  bool optionsEnded = false;
  for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
    const std::string_view argument = argv[i];
    if (optionsEnded || !LooksLikeOption(argument)) {
      if (!text.takesOperands) return Refused(request, CommandLineAction::Unknown, argument);
      if (request.operandCount == kMaxOperands) return Refused(request, CommandLineAction::TooManyOperands, argument);
      request.operandList[request.operandCount++] = argument;
      continue;
    }
    if (argument == "--" && text.takesOperands) {
      optionsEnded = true;
      continue;
    }
    // A tool reading its options in order acts on the first --help before
    // it could refuse what follows.
    for (const SharedOption& option : kSharedOptions)
      if (argument == option.spelling) return Refused(request, option.action, argument);
    // "--color=WHEN" splits into "--color" and "WHEN"; without '=' the whole argument is the
    // spelling.
    const std::size_t equals = argument.find('=');
    const std::string_view spelling = argument.substr(0, equals);
    std::size_t index = 0;
    while (index < request.table.size() && request.table[index].spelling != spelling) ++index;
    if (index == request.table.size()) return Refused(request, CommandLineAction::Unknown, argument);
    // Starts afresh each time, so a later plain "--color" also drops the value of an earlier
    // "--color=WHEN".
    GivenOption given{true, false, {}};
    const OptionValue kind = request.table[index].value;
    if (equals != std::string_view::npos) {
      if (kind == OptionValue::None) return Refused(request, CommandLineAction::ValueNotTaken, argument);
      given.hasValue = true;
      given.value = argument.substr(equals + 1);
    } else if (kind == OptionValue::Required) {
      // The next argument is taken as it stands, even if it starts with '-': "--door --help" gives
      // the value "--help".
      if (i + 1 >= argc || argv[i + 1] == nullptr) return Refused(request, CommandLineAction::ValueMissing, argument);
      given.hasValue = true;
      given.value = argv[++i];
    }
    request.options[index] = given;
  }
  return request;
}

namespace {

int WriteToStandardOutput(std::string_view text, std::string_view name) {
  const int failure = WriteAll(STDOUT_FILENO, text.data(), text.size());
  if (failure == 0) return 0;
  WriteErrnoLine(name, "write error", failure);
  return kOutputFailedStatus;
}

struct Refusal {
  std::string_view before, after;  // around the argument it names
};

// The words on either side of the quoted argument: a 33rd operand "x" reads "too many arguments
// from 'x' on".
Refusal RefusalOf(const CommandLineRequest& request) {
  switch (request.action) {
    case CommandLineAction::ValueNotTaken: return {"option", " takes no value"};
    case CommandLineAction::ValueMissing: return {"option", " needs a value"};
    case CommandLineAction::TooManyOperands: return {"too many arguments from", " on"};
    default: break;
  }
  // Unknown covers both cases: "-x" is an unknown option, "x" an unexpected argument.
  return {LooksLikeOption(request.argument) ? "unknown option" : "unexpected argument", ""};
}

}  // namespace

int RefuseArgument(const CommandLineText& text, std::string_view before, std::string_view argument,
                   std::string_view after) {
  PlainLine line;
  line << text.name << ": " << before << " '";
  line.Shown(argument) << "'" << after << " (see '" << text.name << " --help')";
  const std::string_view refusal = line.Ended();
  // The write's result is not looked at: the status is 2 either way.
  WriteAll(STDERR_FILENO, refusal.data(), refusal.size());
  return kUsageStatus;
}

int AnswerCommandLine(const CommandLineRequest& request, const CommandLineText& text) {
  switch (request.action) {
    case CommandLineAction::Run: return -1;
    case CommandLineAction::Help: return WriteToStandardOutput(text.usage, text.name);
    case CommandLineAction::Version: {
      PlainLine line;
      // The version is joined by literal concatenation, so the macro must be a quoted string.
      line << text.name << " (ZINTRA) " ZINTRA_VERSION;
      return WriteToStandardOutput(line.Ended(), text.name);
    }
    case CommandLineAction::Unknown:
    case CommandLineAction::ValueNotTaken:
    case CommandLineAction::ValueMissing:
    case CommandLineAction::TooManyOperands: {
      const Refusal refusal = RefusalOf(request);
      return RefuseArgument(text, refusal.before, request.argument, refusal.after);
    }
  }
  return kUsageStatus;
}

}  // namespace console
