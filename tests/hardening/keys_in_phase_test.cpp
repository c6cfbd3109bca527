// Ctrl-Z and Ctrl-C typed in every phase of both programs act at once, with
// no further key: Ctrl-Z stops the program with the terminal as found (and
// it comes back), Ctrl-C ends it (the reader by SIGINT, the form with 255).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "phases.h"
#include "pty_terminal.h"

namespace hardening {
namespace {

// Each case names its phase by pointer into the static table behind Phases(), so it can be copied
// into the parameter list without copying the table's entry.
struct Case {
  const Phase* phase;
  bool suspend;  // Ctrl-Z; else Ctrl-C
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.phase->name << (c.suspend ? " Ctrl-Z" : " Ctrl-C"); }

class KeyInPhase : public testing::TestWithParam<Case> {};

TEST_P(KeyInPhase, ActsAtOnce) {
  const Case& c = GetParam();
  // The process id keeps test processes that run side by side out of each other's directory.
  const std::filesystem::path directory =
      std::filesystem::temp_directory_path() / ("zintra-keys-" + std::to_string(getpid()));
  std::filesystem::create_directories(directory);
  PtyTerminal t({.binary = c.phase->program == Program::Reader ? READER_BINARY : APPLYFORM_BINARY,
                 .directory = directory.string()});
  ASSERT_TRUE(t.Start());
  ASSERT_TRUE(c.phase->reach(t)) << "never reached " << c.phase->name;
  if (c.suspend) {
    t.Type("\x1a");
    ASSERT_TRUE(t.WaitStopped()) << "Ctrl-Z held back";
    // The modes are compared as the text of stty -g, so a single changed flag or control character
    // is enough to fail.
    EXPECT_EQ(t.ModesNow(), t.modesBefore()) << "stopped with the terminal not as found";
    t.Signal(SIGCONT);
    // Modes that differ from the first ones show that the program has taken the terminal again.
    // This comes before settle because settle may type: for FormPromptSweep it sends an "x" that
    // the resumed program has to read.
    ASSERT_TRUE(t.WaitFor([&] { return t.ModesNow() != t.modesBefore(); })) << "never took the terminal back";
    ASSERT_TRUE(c.phase->settle(t)) << "did not come back";
    t.Signal(SIGTERM);
    ASSERT_TRUE(t.Ended());
  } else {
    t.Type("\x03");
    // These 3000 ms are the bound for "at once"; no other key is typed meanwhile.
    ASSERT_TRUE(t.Ended(3000)) << "Ctrl-C held back";
    if (c.phase->program == Program::Form) {
      // The status is that of PtyTerminal's small shell, which ends the way the program did, so
      // exit codes and signals can be read from it directly.
      EXPECT_TRUE(WIFEXITED(t.status()) && WEXITSTATUS(t.status()) == 255) << t.StatusText();
    } else {
      EXPECT_TRUE(WIFSIGNALED(t.status()) && WTERMSIG(t.status()) == SIGINT) << t.StatusText();
    }
    EXPECT_EQ(t.ModesNow(), t.modesBefore());
    std::string why;
    EXPECT_TRUE(t.ColoursBack(why)) << why;
  }
  std::filesystem::remove_all(directory);
}

// Started with SIGTSTP ignored there is no shell to go back to: Ctrl-Z in
// any phase leaves the program running, its terminal never given back.
class CtrlZIgnored : public testing::TestWithParam<const Phase*> {};

TEST_P(CtrlZIgnored, ChangesNothing) {
  const Phase& phase = *GetParam();
  const std::filesystem::path directory =
      std::filesystem::temp_directory_path() / ("zintra-keys-" + std::to_string(getpid()));
  std::filesystem::create_directories(directory);
  PtyTerminal t({.binary = phase.program == Program::Reader ? READER_BINARY : APPLYFORM_BINARY,
                 .directory = directory.string(),
                 .ignoreSuspend = true});
  ASSERT_TRUE(t.Start());
  ASSERT_TRUE(phase.reach(t)) << "never reached " << phase.name;
  // Taken after reach and not from modesBefore(), since by now the program may have set modes of
  // its own, and those must stay.
  const std::string modes = t.ModesNow();
  t.Type("\x1a");
  // Passing means waiting out the full 300 ms. WaitStopped is also false for a program that has
  // ended, so the steps below are still needed.
  EXPECT_FALSE(t.WaitStopped(300)) << "stopped";
  EXPECT_EQ(t.ModesNow(), modes) << "the terminal was given back";
  ASSERT_TRUE(phase.settle(t)) << "did not go on";
  t.Signal(SIGTERM);
  ASSERT_TRUE(t.Ended());
  std::filesystem::remove_all(directory);
}

// The pointers stay valid because the loop variable is a reference into static storage, not a
// copy.
std::vector<const Phase*> EveryPhase() {
  std::vector<const Phase*> phases;
  for (const Phase& phase : Phases()) phases.push_back(&phase);
  return phases;
}

INSTANTIATE_TEST_SUITE_P(Table, CtrlZIgnored, testing::ValuesIn(EveryPhase()),
                         [](const testing::TestParamInfo<const Phase*>& info) { return std::string(info.param->name); });

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  // Ten phases with two keys each give twenty cases, Ctrl-Z before Ctrl-C within a phase.
  for (const Phase& phase : Phases())
    for (bool suspend : {true, false}) cases.push_back({&phase, suspend});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, KeyInPhase, testing::ValuesIn(AllCases()),
                         [](const testing::TestParamInfo<Case>& info) {
                           // GoogleTest wants unique names of letters, digits and underscores, so
                           // this gives ReaderMenuBar_CtrlZ where PrintTo writes a space and a
                           // hyphen.
                           return std::string(info.param.phase->name) + (info.param.suspend ? "_CtrlZ" : "_CtrlC");
                         });

}  // namespace
}  // namespace hardening
