// Both built programs before they start: the command line answers and
// touches nothing, a terminal that cannot draw is refused, a locale that
// does not suit UTF-8 is warned about, closed standard streams stay closed
// to the program's files, and a standard output that fails is reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "process.h"
#include "program_run.h"
#include "scratch_directory.h"
#include "tmux_pane.h"

namespace startup_test {
namespace {

using test_support::ProgramRunOptions;
using test_support::ProgramRunResult;
using test_support::RunProgram;
using test_support::Stream;
using ScratchFolder = test_support::ScratchDirectory;

// Tests pass bare names, which land in the ScratchFolder alive at the time. Binary mode keeps the
// carriage returns of kFinished as written.
void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// One of the two programs with what makes it quit. The keys are kept twice, since a program reads
// DOS key bytes from a plain input but escape sequences from a terminal. `quitStatus` is the
// status it ends with after them.
struct Program {
  const char* name;
  const char* binary;
  std::string quitKeys;          // as DOS key bytes on standard input
  std::string quitTerminalKeys;  // as a terminal sends them
  int quitStatus;
};

// The length 3 is needed: the first byte is zero, and without a length the string would end before
// it. Zero and 4Bh are DOS's left arrow, which a terminal sends as ESC [ D; Enter follows in both.
const Program kReader{"reader", READER_BINARY, std::string("\0\x4b\r", 3), "\x1b[D\r", 0};
// Ctrl-C is the same byte in both forms. The form then ends with 255, where the reader's quit
// gives 0.
const Program kForm{"applyform", APPLYFORM_BINARY, "\x03", "\x03", 255};
// Tests tell the two programs apart by their address in this array, so loops over it must take
// references; a copy would match neither.
const Program kBoth[] = {kReader, kForm};

const std::string kFinished = "a finished application\r\n";

// Puts the program's name in place of each NAME, searching from the start again until none is
// left: a refusal that ends in "(see 'NAME --help')" needs two rounds. A name that itself held
// NAME would keep the loop going for ever.
std::string Replace(std::string text, const std::string& name) {
  for (std::size_t at; (at = text.find("NAME")) != std::string::npos;) text.replace(at, 4, name);
  return text;
}

// --- the command line ---

struct CommandLineCase {
  const char* name;
  std::vector<std::string> arguments;
  // Says where standard output is sent; the text expected on it is `output_`.
  Stream output;
  int status;
  const char* output_;  // NAME stands for the program; "USAGE" for its usage text
  const char* error;
};

// Shows the case by its name in failures, as do its namesakes for the tables below.
void PrintTo(const CommandLineCase& c, std::ostream* out) { *out << c.name; }
class CommandLine : public ::testing::TestWithParam<CommandLineCase> {};

// Run where a finished application lies: nothing in the folder may change.
TEST_P(CommandLine, AnswersAndTouchesNothing) {
  const CommandLineCase& c = GetParam();
  for (const Program& program : kBoth) {
    SCOPED_TRACE(program.name);
    // Each program gets a fresh folder, so what one leaves cannot be blamed on the other.
    ScratchFolder folder;
    WriteFile("WEXLNET.APP", kFinished);
    // The quit keys are supplied although nothing should read them: a program that did start would
    // end with them and not wait for input.
    const ProgramRunResult run = RunProgram({.binary = program.binary,
                                             .arguments = c.arguments,
                                             .keys = program.quitKeys,
                                             .output = c.output});
    EXPECT_EQ(run.status, c.status);
    if (std::string(c.output_) == "USAGE") {
      const std::string usage = run.output;
      // A backward search from position 0 can match only at the start, so this asks whether the
      // usage begins with the line.
      EXPECT_EQ(usage.rfind(Replace("Usage: NAME ", program.name), 0), 0u) << usage;
      EXPECT_NE(usage.find("-h | --help | --version"), std::string::npos) << usage;
      EXPECT_NE(usage.find("Keys:\n"), std::string::npos) << usage;
      EXPECT_NE(usage.find("Exit status:\n  0 "), std::string::npos) << usage;
      EXPECT_NE(usage.find("\n  2    an argument"), std::string::npos) << usage;
      // Only the form's usage has to name the backup file.
      if (&program == &kBoth[1]) {
        EXPECT_NE(usage.find("WEXLNET.BAK"), std::string::npos) << usage;
      }
      EXPECT_EQ(usage.back(), '\n');
    } else {
      EXPECT_EQ(run.output, Replace(c.output_, program.name));
    }
    EXPECT_EQ(run.error, Replace(c.error, program.name));
    // The two checks complement each other: the content shows a rewritten file, the list of names
    // a new one beside it.
    EXPECT_EQ(test_support::ReadFile("WEXLNET.APP"), kFinished);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"WEXLNET.APP"}) << "no backup, nothing new";
  }
}

// A refused argument ends with 2 and a failed write with 1. /dev/full fails each write as a full
// disk does, so help that could not be delivered is an error even though the request was fine. In
// the row with control characters, the escape and the bell each become a question mark, and the
// printable characters between them stay.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLine,
    ::testing::Values(
        CommandLineCase{"Help", {"--help"}, Stream::File, 0, "USAGE", ""},
        CommandLineCase{"ShortHelp", {"-h"}, Stream::File, 0, "USAGE", ""},
        CommandLineCase{"HelpThenMore", {"--help", "--bogus"}, Stream::File, 0, "USAGE", ""},
        CommandLineCase{"Version", {"--version"}, Stream::File, 0, "NAME (ZINTRA) " ZINTRA_VERSION "\n", ""},
        CommandLineCase{"UnknownOption", {"--bogus"}, Stream::File, 2, "",
                        "NAME: unknown option '--bogus' (see 'NAME --help')\n"},
        CommandLineCase{"UnknownShortOption", {"-x", "--help"}, Stream::File, 2, "",
                        "NAME: unknown option '-x' (see 'NAME --help')\n"},
        CommandLineCase{"Operand", {"WEXLNET.APP"}, Stream::File, 2, "",
                        "NAME: unexpected argument 'WEXLNET.APP' (see 'NAME --help')\n"},
        // An argument cannot send escapes to the terminal through the refusal.
        CommandLineCase{"ControlCharacters", {"-\x1b[2J\a"}, Stream::File, 2, "",
                        "NAME: unknown option '-?[2J?' (see 'NAME --help')\n"},
        CommandLineCase{"HelpOnAFullDisk", {"--help"}, Stream::DevFull, 1, "",
                        "NAME: write error: No space left on device\n"},
        CommandLineCase{"VersionOnAFullDisk", {"--version"}, Stream::DevFull, 1, "",
                        "NAME: write error: No space left on device\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// On a terminal that cannot draw, --help still answers, and draws nothing.
TEST(CommandLine, HelpOnADumbTerminalDrawsNothing) {
  for (const Program& program : kBoth) {
    SCOPED_TRACE(program.name);
    ScratchFolder folder;
    // Standard output is not the terminal here: the usage is caught in `output`, and whatever
    // reached the terminal would show in `terminal`.
    const ProgramRunResult run = RunProgram({.binary = program.binary,
                                             .arguments = {"--help"},
                                             .input = Stream::Terminal,
                                             .terminal = true,
                                             .environment = {{"TERM", "dumb"}}});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output.rfind("Usage: ", 0), 0u);
    EXPECT_EQ(run.terminal, "");
    EXPECT_TRUE(folder.Names().empty());
  }
}

// --- a terminal that cannot draw ---

struct TermCase {
  const char* name;
  // No value means the variable is not set, which is a different case from an empty one.
  std::optional<std::string> term;
  bool canDraw;
  const char* spelt;  // as the refusal names it
};

void PrintTo(const TermCase& c, std::ostream* out) { *out << c.name; }
class TerminalType : public ::testing::TestWithParam<TermCase> {};

// A TERM that can draw: both draw and leave the alternate screen. One that
// cannot: the form refuses before anything is touched, saying what to do
// instead, and the reader reads line by line, with no escape at all.
TEST_P(TerminalType, DecidesBeforeAnythingIsTouched) {
  const TermCase& c = GetParam();
  for (const Program& program : kBoth) {
    SCOPED_TRACE(program.name);
    ScratchFolder folder;
    WriteFile("WEXLNET.APP", kFinished);
    // From here on the two programs differ in what they do without a capable terminal, so the loop
    // notes which one it has.
    const bool reader = &program == &kBoth[0];
    // The painted screens take the usual quit keys. Only the reader on a terminal that cannot draw
    // gets "q\n", since it then reads whole lines. COLORTERM and PAGER are removed so that the
    // settings of whoever runs the test play no part.
    const ProgramRunResult run =
        RunProgram({.binary = program.binary,
                    .input = Stream::Terminal,
                    .output = Stream::Terminal,
                    .terminal = true,
                    .terminalKeys = c.canDraw || !reader ? program.quitTerminalKeys : "q\n",
                    .environment = {{"TERM", c.term}, {"COLORTERM", std::nullopt}, {"PAGER", std::nullopt}}});
    if (c.canDraw) {
      EXPECT_EQ(run.error, "");
      EXPECT_EQ(run.status, program.quitStatus);
      EXPECT_NE(run.terminal.find("\x1b[?1049l"), std::string::npos) << "it drew, and left the alternate screen";
      // What follows holds only for a terminal that cannot draw.
      continue;
    }
    EXPECT_EQ(test_support::ReadFile("WEXLNET.APP"), kFinished);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"WEXLNET.APP"});
    if (reader) {
      EXPECT_EQ(run.error, "");
      EXPECT_EQ(run.status, 0);
      EXPECT_NE(run.terminal.find("\n1 News File"), std::string::npos) << run.terminal;
      EXPECT_NE(run.terminal.find("reader coded by"), std::string::npos) << "the farewell";
      // A single escape byte anywhere would show that the plain mode still sends control
      // sequences.
      EXPECT_EQ(run.terminal.find('\x1b'), std::string::npos) << run.terminal;
    } else {
      // The whole message is compared, with the case's own spelling in it.
      EXPECT_EQ(run.error, std::string("applyform: cannot draw with ") + c.spelt +
                               ": the form is a painted screen: fill it in from a colour terminal such as "
                               "xterm, or set TERM to this terminal's own type\n");
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.terminal, "") << "the terminal is left alone";
    }
  }
}

// An empty TERM is reported in the same words as a missing one, while `dumb` is named with its
// value.
INSTANTIATE_TEST_SUITE_P(
    Table, TerminalType,
    ::testing::Values(TermCase{"Unset", std::nullopt, false, "TERM unset"},
                      TermCase{"Empty", "", false, "TERM unset"},
                      TermCase{"Dumb", "dumb", false, "TERM=dumb"},
                      TermCase{"Xterm", "xterm-256color", true, ""},
                      TermCase{"Vt100", "vt100", true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// With no terminal at all the screen lives in memory: TERM does not matter.
TEST(TerminalType, DumbWithoutATerminalRunsHeadless) {
  ScratchFolder folder;
  // The keys come as DOS bytes, because standard input is no terminal here.
  const ProgramRunResult run =
      RunProgram({.binary = READER_BINARY, .keys = kReader.quitKeys, .environment = {{"TERM", "dumb"}}});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.error, "");
  EXPECT_NE(run.output, "") << "the farewell";
}

// --- the locale's character set ---

struct LocaleCase {
  const char* name;
  // Variables to set, or to remove where there is no value.
  std::vector<std::pair<std::string, std::optional<std::string>>> environment;
  const char* codeset;  // named in the warning; null: no warning
};

void PrintTo(const LocaleCase& c, std::ostream* out) { *out << c.name; }
class LocaleCharacterSet : public ::testing::TestWithParam<LocaleCase> {};

// Runs the reader on a terminal under the case's locale. It must end with 0 in each row, since an
// unsuitable character set is worth a warning but does not stop it.
TEST_P(LocaleCharacterSet, WarnsOnceAndGoesOn) {
  const LocaleCase& c = GetParam();
  ScratchFolder folder;
  auto environment = c.environment;
  // The three variables are removed before the case's own are set, and the order matters: in the
  // row Latin1, LANG is first taken away and then set to de_DE.ISO-8859-1. The other way round the
  // removal would undo it, and without the removal the tester's own locale would leak in.
  environment.insert(environment.begin(), {{"LC_ALL", std::nullopt}, {"LC_CTYPE", std::nullopt}, {"LANG", std::nullopt}});
  environment.push_back({"TERM", "xterm-256color"});
  const ProgramRunResult run = RunProgram({.binary = READER_BINARY,
                                           .input = Stream::Terminal,
                                           .output = Stream::Terminal,
                                           .terminal = true,
                                           .terminalKeys = kReader.quitTerminalKeys,
                                           .environment = environment});
  EXPECT_EQ(run.status, 0) << "it goes on";
  // With no set to name, the expected text is empty, so the comparison also proves silence. As the
  // whole of standard error is compared, a second warning would fail it.
  const std::string warning =
      c.codeset == nullptr ? "" : std::string("reader: warning: the screen is sent as UTF-8, not the locale's ") + c.codeset + "\n";
  EXPECT_EQ(run.error, warning);
  // The screen is the same UTF-8 whatever the locale: the title's blocks.
  EXPECT_NE(run.terminal.find("\xE2\x96"), std::string::npos);
}

// LC_ALL beats LC_CTYPE, which beats LANG. So a UTF-8 LANG does not prevent the warning when
// LC_CTYPE names another set, and a UTF-8 LC_ALL prevents it whatever LC_CTYPE says. The part
// after the @ is left out of the warning.
INSTANTIATE_TEST_SUITE_P(
    Table, LocaleCharacterSet,
    ::testing::Values(LocaleCase{"Latin1", {{"LANG", "de_DE.ISO-8859-1"}}, "ISO-8859-1"},
                      LocaleCase{"Koi8", {{"LC_ALL", "ru_RU.KOI8-R"}}, "KOI8-R"},
                      LocaleCase{"CtypeOverLang", {{"LANG", "C.UTF-8"}, {"LC_CTYPE", "fr_FR.ISO-8859-15@euro"}},
                                 "ISO-8859-15"},
                      LocaleCase{"AllOverCtype", {{"LC_ALL", "C.UTF-8"}, {"LC_CTYPE", "de_DE.ISO-8859-1"}}, nullptr},
                      LocaleCase{"Utf8", {{"LANG", "C.UTF-8"}}, nullptr},
                      LocaleCase{"C", {{"LANG", "C"}}, nullptr},
                      LocaleCase{"NoneSet", {}, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// The warning is about the screen sent to a terminal; with none there is nothing to warn of, even
// under Latin-1.
TEST(LocaleCharacterSet, NoWarningWithoutATerminal) {
  ScratchFolder folder;
  const ProgramRunResult run = RunProgram(
      {.binary = READER_BINARY, .keys = kReader.quitKeys, .environment = {{"LC_ALL", "de_DE.ISO-8859-1"}}});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.error, "");
}

// --- closed standard streams, and a standard output that fails ---

struct StreamCase {
  const char* name;
  // Each standard stream is a file, the terminal, the full device or closed, independently of the
  // others.
  Stream input, output, error;
  // Whether the run has a terminal at all, even if no standard stream leads to it.
  bool terminal;
  int status;
  const char* errorText;
};

void PrintTo(const StreamCase& c, std::ostream* out) { *out << c.name; }
class StandardStreams : public ::testing::TestWithParam<StreamCase> {};

// The reader quits with its farewell on standard output.
TEST_P(StandardStreams, TheReaderEndsAsTheyAllow) {
  const StreamCase& c = GetParam();
  ScratchFolder folder;
  // The quit keys are passed in each row; where the input is closed they cannot arrive, and the
  // reader meets the end of input instead.
  const ProgramRunResult run = RunProgram({.binary = READER_BINARY,
                                           .keys = kReader.quitKeys,
                                           .input = c.input,
                                           .output = c.output,
                                           .error = c.error,
                                           .terminal = c.terminal,
                                           .environment = {{"TERM", "xterm-256color"}}});
  EXPECT_EQ(run.status, c.status);
  // A closed standard error leaves no text to compare, so that row is judged by its status alone.
  if (c.error == Stream::File) {
    EXPECT_EQ(run.error, c.errorText);
  }
  if (c.error == Stream::Terminal) {
    // The line comes once the terminal is restored: after the alternate
    // screen is left and the last screen printed.
    const std::size_t restored = run.terminal.rfind("\x1b[?1049l");
    // The last restore and the first appearance of the line are compared, so no later restore can
    // follow the message and wipe it from view.
    const std::size_t line = run.terminal.find(c.errorText);
    // A failed search gives the largest possible position, which would pass the comparison below,
    // so a missing line has to stop the test here.
    ASSERT_NE(line, std::string::npos) << run.terminal;
    ASSERT_NE(restored, std::string::npos);
    EXPECT_GT(line, restored);
  }
}

// A full disk loses the farewell and gives 1, with or without a terminal and even when standard
// error is closed. A standard output closed from the start is taken as the user's choice and gives
// 0. The closed input gives 130, which is 128 plus 2, the number of the interrupt signal.
INSTANTIATE_TEST_SUITE_P(
    Table, StandardStreams,
    ::testing::Values(
        StreamCase{"FullDisk", Stream::File, Stream::DevFull, Stream::File, false, 1,
                   "reader: write error: No space left on device\n"},
        StreamCase{"FullDiskBesideATerminal", Stream::File, Stream::DevFull, Stream::File, true, 1,
                   "reader: write error: No space left on device\n"},
        StreamCase{"FullDiskLineAfterTheRestore", Stream::File, Stream::DevFull, Stream::Terminal, true, 1,
                   "reader: write error: No space left on device\n"},
        StreamCase{"OutputClosed", Stream::File, Stream::Closed, Stream::File, false, 0, ""},
        StreamCase{"ErrorClosedAndAFullDisk", Stream::File, Stream::DevFull, Stream::Closed, false, 1, ""},
        // No keys at all: the end of input ends it as Ctrl-C would.
        StreamCase{"InputClosed", Stream::Closed, Stream::File, Stream::File, false, 130, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Two things go wrong in one run: the form cannot create its file, and its standard output is
// full. Both must be reported, the file first, and the status must be the file's 5 and not the 1
// of a failed write.
TEST(StandardStreams, TheFormReportsBothItsFailureAndTheLostLine) {
  for (bool terminal : {false, true}) {
    SCOPED_TRACE(terminal ? "beside a terminal" : "with no terminal");
    ScratchFolder folder;
    std::error_code ignored;
    // The form refuses a link by that name, even one like this whose target does not exist. The
    // error code only keeps the call from throwing; if the link were not made, the status and the
    // messages below would not match.
    std::filesystem::create_symlink("elsewhere", "WEXLNET.APP", ignored);
    const ProgramRunResult run = RunProgram({.binary = APPLYFORM_BINARY,
                                             .keys = "\r",
                                             .output = Stream::DevFull,
                                             .terminal = terminal,
                                             .environment = {{"TERM", "xterm-256color"}}});
    EXPECT_EQ(run.status, 5) << "the file's failure keeps its number";
    EXPECT_EQ(run.error,
              "applyform: cannot create WEXLNET.APP: Is a symbolic link\n"
              "applyform: write error: No space left on device\n");
  }
}

// --- as a user sees it, in a tmux pane ---

TEST(InATmuxPane, PlainLinesComeBelowTheRestoredScreen) {
  if (test_support::TmuxMissing()) GTEST_SKIP() << "tmux is not installed";
  struct PaneCase {
    const char* name;
    std::string program;
    // The text of the status file, so the number comes with its newline.
    const char* status;
    std::vector<std::string> lastLines;  // the pane's last non-blank lines, in order
  };
  // The shell runs these command lines in the pane, and the first makes the link itself before the
  // form starts. printf writes the reader's quit keys in octal: 113 is 64 + 8 + 3 = 75, or 4Bh,
  // the same byte as in kReader.
  const std::vector<PaneCase> cases = {
      {"FormOnALink", "ln -s elsewhere WEXLNET.APP; '" APPLYFORM_BINARY "'", "5\n",
       {"Runtime error 005 at 0000:00A3.", "applyform: cannot create WEXLNET.APP: Is a symbolic link"}},
      {"ReaderOnAFullDisk", "printf '\\000\\113\\r' | '" READER_BINARY "' >/dev/full", "1\n",
       {"reader: write error: No space left on device"}},
      {"FormOnADumbTerminal", "TERM=dumb '" APPLYFORM_BINARY "'", "1\n",
       {"applyform: cannot draw with TERM=dumb: the form is a painted screen: fill it in from a colour terminal "
        "such as xterm, or set TERM to this terminal's own type"}},
  };
  for (const PaneCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the pane so that it is destroyed after it: the pane works in this folder and
    // leaves its mode and status files there.
    ScratchFolder folder;
    test_support::TmuxPane pane({.name = "startup-test",
                                 .program = c.program,
                                 .workingDirectory = std::filesystem::current_path().string(),
                                 .modesBeforeFile = "stty.before",
                                 .modesAfterFile = "stty.after",
                                 .statusFile = "rc",
                                 .statusLine = false,
                                 .utf8Locale = true});
    ASSERT_TRUE(pane.Start());
    // The status and the modes are read from files written at the end, so the program must have
    // finished first.
    ASSERT_TRUE(pane.Ended()) << pane.Capture();
    EXPECT_EQ(pane.Status(), c.status);
    EXPECT_EQ(pane.ModesAfter(), pane.ModesBefore()) << "the terminal is restored";
    // The pane as the user sees it: the joined text, blank lines dropped.
    std::vector<std::string> lines;
    // -J joins the lines that the pane wrapped, so a message wider than the pane is compared as
    // one line. It also keeps blanks at the ends, which the loop below cuts off.
    std::string text = pane.Tmux("capture-pane -p -J -t 0");
    for (std::size_t start = 0; start < text.size();) {
      // A last line without a newline ends at the end of the text. For "a\nb" the loop takes "a"
      // from 0 to 1 and "b" from 2 to 3; the start then becomes 4 and the loop stops.
      const std::size_t end = std::min(text.find('\n', start), text.size());
      std::string line = text.substr(start, end - start);
      while (!line.empty() && line.back() == ' ') line.pop_back();
      if (!line.empty()) lines.push_back(line);
      start = end + 1;
    }
    // With fewer lines than expected, counting back from the end would pass the beginning of the
    // vector.
    ASSERT_GE(lines.size(), c.lastLines.size()) << text;
    // Only the end of the pane is compared, as what stands above depends on the case. The count is
    // made signed because it is subtracted from an iterator.
    const std::vector<std::string> last(lines.end() - static_cast<long>(c.lastLines.size()), lines.end());
    EXPECT_EQ(last, c.lastLines) << text;
  }
}

}  // namespace
}  // namespace startup_test
