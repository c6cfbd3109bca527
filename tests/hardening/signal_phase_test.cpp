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

#include "phases.h"
#include "pty_terminal.h"

namespace hardening {
namespace {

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
  for (const Phase& phase : Phases())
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
