// The start-up's pure judgements: what the command line asks for, which
// TERM can draw, and which locale's character set suits the UTF-8 screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/command_line.h"
#include "launcher/environment_checks.h"

namespace {

using console::CommandLineAction;

// One command line and how it must be read. `refused` is null in the rows where nothing is
// refused.
struct CommandLineCase {
  const char* name;
  std::vector<const char*> arguments;  // after the program's own name
  CommandLineAction action;
  const char* refused;  // the argument named in the refusal
};

// Names the case in googletest's messages; it has to stand in the struct's own namespace to be
// found.
void PrintTo(const CommandLineCase& c, std::ostream* out) { *out << c.name; }
class CommandLines : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLines, AreReadByTheirFirstArgument) {
  const CommandLineCase& c = GetParam();
  // The program's name takes the first place, as in a real argument vector, and the case's
  // arguments follow.
  std::vector<const char*> argv{"reader"};
  argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
  const console::CommandLineRequest request = console::ReadCommandLine(static_cast<int>(argv.size()), argv.data());
  EXPECT_EQ(request.action, c.action);
  // Only these rows name an argument; in the others there is no text to compare with.
  if (c.action == CommandLineAction::Unknown) {
    EXPECT_EQ(request.argument, c.refused);
  }
}

// The first argument decides: --help before --bogus gives help, and the other way round --bogus is
// refused. An empty argument still counts as one, and a shortened option is not completed. The
// names become parts of test names, where googletest takes no blanks, so they are written as one
// word.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLines,
    ::testing::Values(CommandLineCase{"None", {}, CommandLineAction::Run, nullptr},
                      CommandLineCase{"Help", {"--help"}, CommandLineAction::Help, nullptr},
                      CommandLineCase{"ShortHelp", {"-h"}, CommandLineAction::Help, nullptr},
                      CommandLineCase{"Version", {"--version"}, CommandLineAction::Version, nullptr},
                      CommandLineCase{"HelpBeforeAnything", {"--help", "--bogus"}, CommandLineAction::Help, nullptr},
                      CommandLineCase{"UnknownBeforeHelp", {"--bogus", "--help"}, CommandLineAction::Unknown, "--bogus"},
                      CommandLineCase{"UnknownShort", {"-x"}, CommandLineAction::Unknown, "-x"},
                      CommandLineCase{"Operand", {"WEXLNET.APP"}, CommandLineAction::Unknown, "WEXLNET.APP"},
                      CommandLineCase{"Empty", {""}, CommandLineAction::Unknown, ""},
                      CommandLineCase{"PrefixOfAnOption", {"--hel"}, CommandLineAction::Unknown, "--hel"},
                      CommandLineCase{"OptionWithValue", {"--help=x"}, CommandLineAction::Unknown, "--help=x"},
                      CommandLineCase{"DoubleDash", {"--"}, CommandLineAction::Unknown, "--"}),
    [](const auto& info) { return std::string(info.param.name); });

// With a count of 0 there is not even a program name to step over, so the null must not be read as
// an argument.
TEST(CommandLine, NoArgumentVectorAtAllRuns) {
  const char* argv[] = {nullptr};
  EXPECT_EQ(console::ReadCommandLine(0, argv).action, CommandLineAction::Run);
}

// A program's own options, as a program with operands and a value-taking
// option reads them.
constexpr console::ProgramOption kOptions[] = {
    {"--list"},
    {"--color", console::OptionValue::Optional},
    {"--door", console::OptionValue::Required},
};
// Handing this to ReadCommandLine makes it accept the three options and operands; without it, as
// in the table above, an operand is refused as unknown.
constexpr console::CommandLineText kProgram{"program", "", kOptions, true};

// `given` follows the order of kOptions, not that of the command line, because the test asks for
// the options in that order.
struct OptionCase {
  const char* name;
  std::vector<const char*> arguments;
  CommandLineAction action;
  const char* refused;
  std::vector<std::string> given;  // "--list", "--color=", "--color=never": given, with that value
  std::vector<std::string> operands;
};

// A required value takes the next argument whatever it looks like: `--door --list` gives the door
// the value `--list`, and the list option counts as not given. An optional value is taken only
// after an equals sign. A lone `-` is an operand, while `--` is dropped and turns all that follows
// into operands. Help ends the reading where it stands, so the --bogus after it is not refused.
TEST(CommandLine, ProgramOptionsAndOperandsInAnyOrder) {
  const OptionCase cases[] = {
      {"flag", {"--list"}, CommandLineAction::Run, nullptr, {"--list"}, {}},
      {"optional value left out", {"--color"}, CommandLineAction::Run, nullptr, {"--color"}, {}},
      {"optional value given", {"--color=never"}, CommandLineAction::Run, nullptr, {"--color=never"}, {}},
      {"empty value", {"--color="}, CommandLineAction::Run, nullptr, {"--color="}, {}},
      {"the last one counts", {"--color=always", "--color=never"}, CommandLineAction::Run, nullptr,
       {"--color=never"}, {}},
      {"required value attached", {"--door=DOOR.SYS"}, CommandLineAction::Run, nullptr, {"--door=DOOR.SYS"}, {}},
      {"required value next", {"--door", "--list"}, CommandLineAction::Run, nullptr, {"--door=--list"}, {}},
      {"operands among options", {"news", "--list", "-", "about"}, CommandLineAction::Run, nullptr, {"--list"},
       {"news", "-", "about"}},
      {"after -- all are operands", {"--", "--list", "--help"}, CommandLineAction::Run, nullptr, {},
       {"--list", "--help"}},
      {"help among them answers", {"news", "--help", "--bogus"}, CommandLineAction::Help, nullptr, {}, {}},
      {"a flag with a value", {"--list=3"}, CommandLineAction::ValueNotTaken, "--list=3", {}, {}},
      {"a required value missing", {"--list", "--door"}, CommandLineAction::ValueMissing, "--door", {}, {}},
      {"a prefix is no option", {"--col"}, CommandLineAction::Unknown, "--col", {}, {}},
  };
  for (const OptionCase& c : cases) {
    // All the rows share one test, so the trace tells which of them failed.
    SCOPED_TRACE(c.name);
    std::vector<const char*> argv{"program"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const console::CommandLineRequest request =
        console::ReadCommandLine(static_cast<int>(argv.size()), argv.data(), kProgram);
    EXPECT_EQ(request.action, c.action);
    if (c.refused != nullptr) {
      EXPECT_EQ(request.argument, c.refused);
    }
    // Options and operands are compared only for a command line that was read to its end.
    if (c.action != CommandLineAction::Run) continue;
    std::vector<std::string> given;
    for (const console::ProgramOption& option : kOptions) {
      const console::GivenOption o = request.Option(option.spelling);
      // Spells the option again as the table writes it. `hasValue` keeps `--color` apart from
      // `--color=`: the second has a value, though an empty one, and gets its equals sign.
      if (o.given) given.push_back(std::string(option.spelling) + (o.hasValue ? "=" + std::string(o.value) : ""));
    }
    EXPECT_EQ(given, c.given);
    EXPECT_EQ(std::vector<std::string>(request.Operands().begin(), request.Operands().end()), c.operands);
  }
}

TEST(CommandLine, OperandsBeyondTheirRoomAreRefused) {
  // One more than there is room for. The vector owns the words and argv only points into them, so
  // it must stay unchanged while argv is in use.
  std::vector<std::string> words(console::kMaxOperands + 1, "news");
  std::vector<const char*> argv{"program"};
  for (const std::string& word : words) argv.push_back(word.c_str());
  const console::CommandLineRequest request =
      console::ReadCommandLine(static_cast<int>(argv.size()), argv.data(), kProgram);
  EXPECT_EQ(request.action, CommandLineAction::TooManyOperands);
  // One operand fewer fills the room exactly and must be accepted, so both sides of the limit are
  // tested.
  argv.pop_back();
  EXPECT_EQ(console::ReadCommandLine(static_cast<int>(argv.size()), argv.data(), kProgram).Operands().size(),
            console::kMaxOperands);
}

// The name is compared as a whole: `dumb-ish` begins like the refused one and can still draw.
TEST(TermCanDraw, OnlyUnsetEmptyAndDumbCannot) {
  EXPECT_FALSE(console::TermCanDraw(nullptr));
  EXPECT_FALSE(console::TermCanDraw(""));
  EXPECT_FALSE(console::TermCanDraw("dumb"));
  for (const char* term : {"xterm-256color", "screen", "tmux-256color", "linux", "vt100", "dumb-ish", "xterm"})
    EXPECT_TRUE(console::TermCanDraw(term)) << term;
}

struct LocaleCase {
  const char* name;
  const char* codeset;  // as the name spells it
  bool suits;
};

// The set is what stands between the dot and an @: `de_DE.ISO-8859-15@euro` gives `ISO-8859-15`.
// Without a dot the result is empty, and an empty set suits.
TEST(LocaleCharacterSets, NamesSpellTheirSetAndOnlyUtf8AndAsciiSuit) {
  const LocaleCase cases[] = {
      {"de_DE.ISO-8859-1", "ISO-8859-1", false},
      {"de_DE.ISO-8859-15@euro", "ISO-8859-15", false},
      {"ru_RU.KOI8-R", "KOI8-R", false},
      {"ja_JP.eucJP", "eucJP", false},
      {"en_US.UTF-8", "UTF-8", true},
      {"en_US.utf8", "utf8", true},
      {"C.UTF_8", "UTF_8", true},
      {"sr_RS.UTF-8@latin", "UTF-8", true},
      {"C", "", true},  // no set named: given the benefit of the doubt
      {"POSIX", "", true},
      {"en_US", "", true},
      {"", "", true},
  };
  for (const LocaleCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(console::CodesetOfLocaleName(c.name), c.codeset);
    // The second function is fed with the first one's result, so each row tests the path from a
    // locale's name to the verdict.
    EXPECT_EQ(console::CodesetSuitsUtf8(console::CodesetOfLocaleName(c.name)), c.suits);
  }
  // As nl_langinfo names them.
  EXPECT_TRUE(console::CodesetSuitsUtf8("ANSI_X3.4-1968"));
  // ASCII suits because each of its characters is the same single byte in UTF-8.
  EXPECT_TRUE(console::CodesetSuitsUtf8("US-ASCII"));
  EXPECT_FALSE(console::CodesetSuitsUtf8("ISO-8859-1"));
  EXPECT_FALSE(console::CodesetSuitsUtf8("CP1252"));
  // A name that merely ends in utf8 does not suit, however long it is.
  EXPECT_FALSE(console::CodesetSuitsUtf8("a-very-long-name-of-a-character-set-utf8"));
}

}  // namespace
