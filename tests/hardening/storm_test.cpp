// Suspend/resume and resize storms in every phase of both programs: once
// the storm is over, the program comes back to the screen the phase would
// show had nothing happened (a run without the storm shows it).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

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

// The screen as text (a line a row), then each row as it looks, while
// the program still shows it (once the program has ended, the main
// screen's cells beyond its last text are the terminal's own).
struct Screen {
  std::string text;
  std::vector<std::string> looks;
};

Screen ScreenAfter(const Case& c, bool withStorm, std::string& why) {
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
  Screen screen{t.Screen(), {}};
  if (!t.Ended(0))
    for (int row = 0; row < 25; ++row) screen.looks.push_back(t.LookRow(row));
  t.Signal(SIGTERM);
  t.Ended();
  std::filesystem::remove_all(directory);
  return screen;
}

class StormInPhase : public testing::TestWithParam<Case> {};

TEST_P(StormInPhase, ComesBackToTheSameScreen) {
  std::string why;
  const Screen expected = ScreenAfter(GetParam(), false, why);
  ASSERT_TRUE(why.empty()) << "without the storm: " << why;
  // Every phase shows something: a screen that comes back empty is no match.
  ASSERT_NE(expected.text.find_first_not_of(" \n"), std::string::npos) << "the phase shows an empty screen";
  const Screen got = ScreenAfter(GetParam(), true, why);
  ASSERT_TRUE(why.empty()) << why;
  // The first row that differs, as text, then as it looks (colours too).
  std::istringstream gotRows(got.text), expectedRows(expected.text);
  std::string gotRow, expectedRow;
  for (int row = 0; std::getline(expectedRows, expectedRow); ++row) {
    std::getline(gotRows, gotRow);
    EXPECT_EQ(gotRow, expectedRow) << "row " << row;
    if (gotRow != expectedRow) return;
  }
  ASSERT_EQ(got.looks.size(), expected.looks.size()) << "the program ended in one run only";
  for (std::size_t row = 0; row < expected.looks.size(); ++row) {
    EXPECT_EQ(got.looks[row], expected.looks[row]) << "row " << row << " looks different";
    if (got.looks[row] != expected.looks[row]) return;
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
