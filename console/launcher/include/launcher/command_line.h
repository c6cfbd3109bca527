// The command line both programs share: --help and --version answer and
// end the program; each program adds its own options as a table, and may
// take operands; anything else given is refused with a usage hint.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace console {

enum class OptionValue : std::uint8_t {
  None,      // "--list"
  Optional,  // "--color" or "--color=WHEN"
  Required,  // "--door=FILE" or "--door FILE"
};

// One of a program's own options.
struct ProgramOption {
  std::string_view spelling;
  OptionValue value = OptionValue::None;
};

inline constexpr std::size_t kMaxProgramOptions = 8;
inline constexpr std::size_t kMaxOperands = 32;

// What a terminal whose TERM cannot draw gets.
enum class CannotDraw : std::uint8_t {
  Refuse,          // one line and status 1, before anything is touched
  LeftToProgram,   // the program has a way without the screen
};

struct CommandLineText {
  std::string_view name;   // "reader": the start of every line on standard error
  std::string_view usage;  // the --help text, ending in a line end
  std::span<const ProgramOption> options{};  // beyond --help and --version
  bool takesOperands = false;                // arguments that are no option
  CannotDraw cannotDraw = CannotDraw::Refuse;
  // Ends the refusal's line: what the user can do instead.
  std::string_view cannotDrawAdvice = "needs a colour terminal such as xterm";
};

enum class CommandLineAction { Run, Help, Version, Unknown, ValueNotTaken, ValueMissing, TooManyOperands };

// One of the program's options as given; the last one given counts.
struct GivenOption {
  bool given = false;
  bool hasValue = false;
  std::string_view value;
};

struct CommandLineRequest {
  CommandLineAction action = CommandLineAction::Run;
  std::string_view argument;  // the refused argument
  std::span<const ProgramOption> table{};
  std::array<GivenOption, kMaxProgramOptions> options{};  // by place in the table
  std::array<std::string_view, kMaxOperands> operandList{};
  std::size_t operandCount = 0;

  // The option of that spelling in the program's table (not given: `given` false).
  GivenOption Option(std::string_view spelling) const;
  std::span<const std::string_view> Operands() const { return {operandList.data(), operandCount}; }
};

// Reads the arguments in order: the first --help (or -h), --version or
// refusal decides; "--" ends the options where the program takes operands.
// No arguments: run.
CommandLineRequest ReadCommandLine(int argc, const char* const* argv, const CommandLineText& text = {});

// Carries out a request other than Run: the usage or "reader (ZINTRA)
// 7.0.0" on standard output, or one line naming the refused argument on
// standard error. Returns the exit status: 0, 2 for a refusal, 1 when
// standard output could not take the text; -1 for Run.
int AnswerCommandLine(const CommandLineRequest& request, const CommandLineText& text);

// A command line the program's own rules refuse: "reader: <before>
// '<argument>'<after> (see 'reader --help')" on standard error, the
// argument's control characters shown as '?'. Returns the status for it, 2.
int RefuseArgument(const CommandLineText& text, std::string_view before, std::string_view argument,
                   std::string_view after = {});

}  // namespace console
