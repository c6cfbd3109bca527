// The reader program as a user runs it: in a real terminal (a tmux pane on
// a private server) and with no terminal at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "expected_screens.h"
#include "tmux_pane.h"

namespace reader::testing {
namespace {

std::string Farewell(bool asText) {
  std::string out;
  for (std::uint8_t b : kIssueImage.farewellMessage) {
    if (b == '$') break;
    if (asText && b == 0x0D) continue;
    out += asText && b == 0x0A ? "\n" : Utf8(b);
  }
  return out;
}

// The reader on the whole 80x25 window, with no status line.
class TmuxPane : public test_support::TmuxPane {
 public:
  TmuxPane()
      : test_support::TmuxPane({.name = "reader-test", .program = "'" READER_BINARY "'", .statusLine = false}) {
    Start();
  }

  void Keys(const std::string& names) { Press(names); }
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    std::stringstream text(Capture());
    for (std::string line; std::getline(text, line);) rows.push_back(line);
    rows.resize(console::kRows);
    return rows;
  }
  // Waits until the pane shows `screen`'s characters; false (and the last
  // pane on record) when it never does.
  bool Shows(const Screen& screen) {
    const std::vector<std::string> expected = TextRows(screen);
    if (WaitFor([&] { return Rows() == expected; })) return true;
    const std::vector<std::string> got = Rows();
    for (int r = 0; r < console::kRows; ++r)
      if (got[r] != expected[r])
        ADD_FAILURE() << "row " << r << "\n  expected: " << expected[r] << "\n  got:      " << got[r];
    return false;
  }
};

TEST(ReaderInATerminal, WalkTheMenusReadAnEntryScrollLeaveAndQuit) {
  TmuxPane pane;
  ASSERT_TRUE(pane.Shows(MenuScreenOf(kIssueImage, {MenuId::Info, 0}, kModeSetBlank)));
  pane.Keys("Right Enter");
  ASSERT_TRUE(pane.Shows(MenuScreenOf(kIssueImage, {MenuId::Articles, 1}, kModeSetBlank)));
  pane.Keys("Down Down Down Down");
  ASSERT_TRUE(pane.Shows(MenuScreenOf(kIssueImage, {MenuId::Articles, 5}, kModeSetBlank)));
  pane.Keys("Enter");
  ASSERT_TRUE(pane.Shows(ViewerScreenOf(kIssueImage, 9, 0)));
  pane.Keys("NPage");
  ASSERT_TRUE(pane.Shows(ViewerScreenOf(kIssueImage, 9, 16)));
  pane.Keys("Up");
  ASSERT_TRUE(pane.Shows(ViewerScreenOf(kIssueImage, 9, 15)));
  pane.Keys("Escape");
  ASSERT_TRUE(pane.Shows(MenuScreenOf(kIssueImage, {MenuId::Articles, 5}, kViewerBlank)));
  pane.Keys("Right Right");
  ASSERT_TRUE(pane.Shows(MenuScreenOf(kIssueImage, {MenuId::Quit, 0}, kViewerBlank)));
  pane.Keys("Enter");
  ASSERT_TRUE(pane.Ended());
  EXPECT_EQ(pane.Status(), "0\n");
  EXPECT_EQ(pane.ModesAfter(), pane.ModesBefore());
  // The farewell stays on the terminal after the program has ended.
  std::stringstream farewell(Farewell(/*asText=*/true));
  const std::vector<std::string> rows = pane.Rows();
  for (std::string line; std::getline(farewell, line);) {
    if (line.empty()) continue;
    EXPECT_NE(std::find(rows.begin(), rows.end(), line), rows.end()) << "missing: " << line;
  }
}

TEST(ReaderInATerminal, CtrlCEndsItAsAnInterruptAndRestoresTheTerminal) {
  for (const char* keys : {"", "Enter Enter"}) {  // in the menus and in the viewer
    TmuxPane pane;
    ASSERT_TRUE(pane.Shows(MenuScreenOf(kIssueImage, {MenuId::Info, 0}, kModeSetBlank)));
    if (*keys) {
      pane.Keys(keys);
      ASSERT_TRUE(pane.Shows(ViewerScreenOf(kIssueImage, 1, 0)));
    }
    pane.Keys("C-c");
    ASSERT_TRUE(pane.Ended());
    EXPECT_EQ(pane.Status(), "130\n");
    EXPECT_EQ(pane.ModesAfter(), pane.ModesBefore());
  }
}

// With no terminal at all (no controlling terminal, keys on standard input,
// standard output a pipe), the farewell comes out as text lines.
TEST(ReaderWithoutATerminal, KeysFromStandardInputAndTheFarewellAsTextOnStandardOutput) {
  const std::string keys = keys::Right + keys::Enter + keys::Down + keys::Enter + keys::PgDn +
                           keys::Esc + keys::Left + keys::Left + keys::Enter;
  const test_support::HeadlessRun run = test_support::RunWithoutATerminal(READER_BINARY, keys);
  ASSERT_TRUE(WIFEXITED(run.waitStatus));
  EXPECT_EQ(WEXITSTATUS(run.waitStatus), 0);
  EXPECT_EQ(run.output, Farewell(/*asText=*/true));
}

}  // namespace
}  // namespace reader::testing
