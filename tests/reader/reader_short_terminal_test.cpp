// The reader on a terminal of 80x24 (a tmux pane under a status line): it
// shows 24 of its 25 rows, leaving out the row under the bar (blank in the
// viewer), so every menu and every page of every entry is seen whole. Below
// 80x24 a notice holds the program until the terminal is large enough.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "expected_screens.h"
#include "issue_format/issue_layout.h"
#include "tmux_pane.h"

namespace reader::testing {
namespace {

class ShortPane : public test_support::TmuxPane {
 public:
  ShortPane() : test_support::TmuxPane({.name = "reader-24", .program = "'" READER_BINARY "'", .statusLine = false}) {
    Start();
    Tmux("resize-window -x 80 -y 24");
  }

  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    std::stringstream text(Capture());
    for (std::string line; std::getline(text, line);) rows.push_back(line);
    rows.resize(console::kRows - 1);
    return rows;
  }
  // The pane shows `screen` without its bottom row.
  bool Shows(const Screen& screen, const std::string& what) const {
    const std::vector<std::string> expected = TextRows(screen, console::kRows - 1);
    if (WaitFor([&] { return Rows() == expected; })) return true;
    const std::vector<std::string> got = Rows();
    for (int r = 0; r < console::kRows - 1; ++r)
      if (got[r] != expected[r])
        ADD_FAILURE() << what << ", row " << r << "\n  expected: " << expected[r] << "\n  got:      " << got[r];
    return false;
  }
};

TEST(ReaderOnTwentyFourRows, EveryMenuAndEveryPageOfEveryEntryShowsWhole) {
  ShortPane pane;
  ASSERT_EQ(pane.Tmux("display -p '#{pane_width}x#{pane_height}'"), "80x24\n");
  ASSERT_TRUE(pane.Shows(MenuScreenOf(kIssueImage, {MenuId::Info, 0}, kModeSetBlank), "title"));
  Cell bottomRight = kModeSetBlank;
  int entriesRead = 0, pagesSeen = 0;
  pane.Press("Enter");
  for (MenuId menu : {MenuId::Info, MenuId::Articles, MenuId::Reviews}) {
    const int items = layout::Menu(menu).itemCount;
    for (int item = 1; item <= items; ++item) {
      const int entry = layout::EntryNumberOf(menu, item);
      const std::string name = "entry " + std::to_string(entry);
      ASSERT_TRUE(pane.Shows(MenuScreenOf(kIssueImage, {menu, static_cast<std::uint8_t>(item)}, bottomRight),
                             name + " in its drop-down"));
      pane.Press("Enter");
      const int last = layout::Entry(entry).maxTopLine;
      for (int top = 0;; top = std::min(top + 16, last)) {
        ASSERT_TRUE(pane.Shows(ViewerScreenOf(kIssueImage, entry, top), name + " from line " + std::to_string(top)));
        ++pagesSeen;
        if (top == last) break;
        pane.Press("NPage");
      }
      ++entriesRead;
      pane.Press("Escape");
      bottomRight = kViewerBlank;
      if (item < items) pane.Press("Down");
    }
    if (menu != MenuId::Reviews) {
      ASSERT_TRUE(pane.Shows(MenuScreenOf(kIssueImage, {menu, static_cast<std::uint8_t>(items)}, bottomRight),
                             "the last item again"));
      pane.Press("Right");
    }
  }
  EXPECT_EQ(entriesRead, kEntryCount);
  RecordProperty("pages", pagesSeen);
  pane.Press("Right");
  ASSERT_TRUE(pane.Shows(MenuScreenOf(kIssueImage, {MenuId::Quit, 0}, bottomRight), "quit"));
  pane.Press("Enter");
  ASSERT_TRUE(pane.Ended());
  EXPECT_EQ(pane.Status(), "0\n");
  EXPECT_EQ(pane.ModesAfter(), pane.ModesBefore());
}

TEST(ReaderBelowTwentyFourRows, KeysWaitUnderTheNoticeAndCtrlCStillEndsAtOnce) {
  ShortPane pane;
  ASSERT_TRUE(pane.Shows(MenuScreenOf(kIssueImage, {MenuId::Info, 0}, kModeSetBlank), "title"));
  pane.Tmux("resize-window -x 80 -y 20");
  ASSERT_TRUE(pane.WaitForText("Ctrl-C ends the program"));
  // Quit, typed blind: nothing happens while the notice shows.
  pane.Press("Left Enter");
  EXPECT_FALSE(pane.Ended({.limit = std::chrono::milliseconds(800)}));
  EXPECT_TRUE(pane.WaitForText("Ctrl-C ends the program"));
  pane.Tmux("resize-window -x 80 -y 24");
  ASSERT_TRUE(pane.Ended());  // acted on once the screen shows
  EXPECT_EQ(pane.Status(), "0\n");

  ShortPane second;
  ASSERT_TRUE(second.Shows(MenuScreenOf(kIssueImage, {MenuId::Info, 0}, kModeSetBlank), "title"));
  second.Tmux("resize-window -x 60 -y 20");
  ASSERT_TRUE(second.WaitForText("Ctrl-C ends the program"));
  second.Press("Enter C-c");
  ASSERT_TRUE(second.Ended());
  EXPECT_EQ(second.Status(), "130\n");
  EXPECT_EQ(second.ModesAfter(), second.ModesBefore());
}

}  // namespace
}  // namespace reader::testing
