// Every signal that ends a process by default, in every phase of both
// programs, on a terminal that reports its colours: the terminal is left
// exactly as found (the alternate screen left, the cursor shown, `stty -g`
// identical, the user's colours back), and the program ends with the
// signal's status: SIGINT is the form's Ctrl-Break (exit 255); every other
// signal, and SIGINT in the reader, really ends the process by that signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "pty_terminal.h"

namespace hardening {
namespace {

enum class Program { Reader, Form };

struct Phase {
  const char* name;
  Program program;
  // Brings the program into the phase; false when it never got there.
  bool (*reach)(PtyTerminal&);
};

const std::string kEnter = "\r", kRight = "\x1b[C";

bool ReaderTitle(PtyTerminal& t) {
  return t.WaitFor([&] { return t.Row(23).find("Articles") != std::string::npos && t.Row(23).find("Quit") != std::string::npos; });
}
bool ReaderMenuBar(PtyTerminal& t) {
  if (!ReaderTitle(t)) return false;
  t.Type(kRight);
  t.Pump(150);
  return true;
}
bool ReaderDropDown(PtyTerminal& t) {
  if (!ReaderTitle(t)) return false;
  const std::string before = t.Row(13);
  t.Type(kEnter);
  return t.WaitFor([&] { return t.Row(13) != before; });
}
bool ReaderViewer(PtyTerminal& t) {
  if (!ReaderDropDown(t)) return false;
  t.Type(kEnter);
  return t.WaitFor([&] { return t.Row(23).find("Quit") == std::string::npos; });
}
bool StartUp(PtyTerminal& t) { return t.WaitForOutput(); }
bool FormOpeningFade(PtyTerminal& t) {
  // The user's own colours darkening: a palette set after the replies.
  return t.WaitFor([&] {
    const std::size_t at = t.repliesSentAt();
    if (at == std::string::npos) return false;
    const std::size_t set = t.output().find("\x1b]4;15;rgb:", at);
    return set != std::string::npos;
  });
}
bool FormAnswering(PtyTerminal& t) {
  return t.WaitFor([&] { return t.Row(16).find("Complete O Meter") != std::string::npos; });
}
bool FormPromptSweep(PtyTerminal& t) {
  if (!FormAnswering(t)) return false;
  for (int field = 0; field < 15; ++field) t.Type(kEnter);
  return t.WaitFor([&] { return t.Row(23).find("Press any key") != std::string::npos; });
}
bool FormClosingFade(PtyTerminal& t) {
  if (!FormPromptSweep(t)) return false;
  const Rgb8 frame = t.ForegroundAt(0, 0);
  t.Type("x");
  // The sweep ends, then the form's colours darken.
  return t.WaitFor([&] { return !(t.ForegroundAt(0, 0) == frame) && t.Row(0) != ""; });
}

const Phase kPhases[] = {
    {"ReaderStartUp", Program::Reader, StartUp},
    {"ReaderTitle", Program::Reader, ReaderTitle},
    {"ReaderMenuBar", Program::Reader, ReaderMenuBar},
    {"ReaderDropDown", Program::Reader, ReaderDropDown},
    {"ReaderViewer", Program::Reader, ReaderViewer},
    {"FormStartUp", Program::Form, StartUp},
    {"FormOpeningFade", Program::Form, FormOpeningFade},
    {"FormAnswering", Program::Form, FormAnswering},
    {"FormPromptSweep", Program::Form, FormPromptSweep},
    {"FormClosingFade", Program::Form, FormClosingFade},
};

const int kSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE,  SIGSEGV, SIGPIPE,
                        SIGALRM, SIGTERM, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS};

struct Case {
  const Phase* phase;
  int signal;
};

// Readable names in test listings.
void PrintTo(const Case& c, std::ostream* out) { *out << c.phase->name << " SIG" << sigabbrev_np(c.signal); }

class SignalInPhase : public testing::TestWithParam<Case> {};

TEST_P(SignalInPhase, LeavesTheTerminalAsFoundAndEndsWithTheSignalsStatus) {
  const Case& c = GetParam();
  const std::filesystem::path directory =
      std::filesystem::temp_directory_path() / ("zintra-signal-" + std::to_string(getpid()));
  std::filesystem::create_directories(directory);
  PtyTerminal terminal({.binary = c.phase->program == Program::Reader ? READER_BINARY : APPLYFORM_BINARY,
                        .directory = directory.string()});
  ASSERT_TRUE(terminal.Start());
  ASSERT_TRUE(c.phase->reach(terminal)) << "never reached " << c.phase->name << "\n" << terminal.Row(0);
  terminal.Signal(c.signal);
  ASSERT_TRUE(terminal.Ended()) << "still running after signal " << c.signal;

  const int status = terminal.status();
  if (c.signal == SIGINT && c.phase->program == Program::Form) {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 255) << terminal.StatusText();
  } else {
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << terminal.StatusText();
  }
  EXPECT_FALSE(terminal.alternateScreen()) << "the alternate screen is still on";
  EXPECT_TRUE(terminal.cursorVisible()) << "the cursor is still hidden";
  EXPECT_EQ(terminal.ModesNow(), terminal.modesBefore());
  std::string why;
  EXPECT_TRUE(terminal.ColoursBack(why)) << why;
  std::filesystem::remove_all(directory);
}

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (const Phase& phase : kPhases)
    for (int signal : kSignals) cases.push_back({&phase, signal});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, SignalInPhase, testing::ValuesIn(AllCases()),
                         [](const testing::TestParamInfo<Case>& info) {
                           std::string name = sigabbrev_np(info.param.signal);
                           return std::string(info.param.phase->name) + "_SIG" + name;
                         });

}  // namespace
}  // namespace hardening
