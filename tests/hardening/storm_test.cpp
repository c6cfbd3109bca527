// Suspend/resume and resize storms in every phase of both programs: once
// the storm is over, the program comes back to the screen the phase would
// show had nothing happened (a run without the storm shows it).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "phases.h"
#include "pty_terminal.h"

namespace hardening {
namespace {

enum class Storm { SuspendResume, Resize };

struct Case {
  const Phase* phase;
  Storm storm;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.phase->name << (c.storm == Storm::Resize ? " resize" : " suspend");
}

std::string ScreenAfter(const Case& c, bool withStorm, std::string& why) {
  const std::filesystem::path directory = std::filesystem::temp_directory_path() /
                                          ("zintra-storm-" + std::to_string(getpid()) + (withStorm ? "s" : "c"));
  std::filesystem::create_directories(directory);
  PtyTerminal t({.binary = c.phase->program == Program::Reader ? READER_BINARY : APPLYFORM_BINARY,
                 .directory = directory.string()});
  if (!t.Start() || !c.phase->reach(t)) {
    why = "never reached the phase";
    return {};
  }
  if (withStorm && c.storm == Storm::SuspendResume) {
    for (int round = 0; round < 10; ++round) {
      t.Signal(SIGTSTP);
      if (!t.WaitStopped()) {
        why = "did not stop in round " + std::to_string(round);
        return {};
      }
      t.Signal(SIGCONT);
    }
    // Back in its own modes before the next key, which the terminal would
    // otherwise echo as a shell's would.
    if (!t.WaitFor([&] { return t.ModesNow() != t.modesBefore(); })) {
      why = "never took the terminal back";
      return {};
    }
  } else if (withStorm) {
    for (int round = 0; round < 40; ++round) t.Resize(80 + round % 7 * 10, 25 + round % 5 * 3 - 6);
    t.Resize(80, 25);
  }
  if (!c.phase->settle(t)) {
    why = "never settled";
    return {};
  }
  t.Pump(100);
  const std::string screen = t.Screen();
  t.Signal(SIGTERM);
  t.Ended();
  std::filesystem::remove_all(directory);
  return screen;
}

class StormInPhase : public testing::TestWithParam<Case> {};

TEST_P(StormInPhase, ComesBackToTheSameScreen) {
  std::string why;
  const std::string expected = ScreenAfter(GetParam(), false, why);
  ASSERT_TRUE(why.empty()) << "without the storm: " << why;
  const std::string got = ScreenAfter(GetParam(), true, why);
  ASSERT_TRUE(why.empty()) << why;
  // The first row that differs, as text.
  std::istringstream gotRows(got), expectedRows(expected);
  std::string gotRow, expectedRow;
  for (int row = 0; std::getline(expectedRows, expectedRow); ++row) {
    std::getline(gotRows, gotRow);
    EXPECT_EQ(gotRow, expectedRow) << "row " << row;
    if (gotRow != expectedRow) break;
  }
}

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (const Phase& phase : Phases())
    for (Storm storm : {Storm::SuspendResume, Storm::Resize}) cases.push_back({&phase, storm});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, StormInPhase, testing::ValuesIn(AllCases()),
                         [](const testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.phase->name) +
                                  (info.param.storm == Storm::Resize ? "_Resize" : "_SuspendResume");
                         });

}  // namespace
}  // namespace hardening
