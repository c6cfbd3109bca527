// `issuec preview` in a real terminal (a tmux pane): it opens the issue at
// the entry asked for, redraws where the user was when a source is saved,
// shows the faults of a broken save on the screen and comes back once they
// are mended; an entry the issue lacks is refused before anything is drawn.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "process.h"
#include "tmux_pane.h"

namespace {

namespace fs = std::filesystem;
using test_support::PaneOptions;
using test_support::TmuxPane;

class Preview : public testing::Test {
 protected:
  void SetUp() override {
    if (test_support::TmuxMissing()) GTEST_SKIP() << "no tmux";
    folder_ = fs::temp_directory_path() / ("issuec-preview-" + std::to_string(getpid()));
    fs::remove_all(folder_);
    ASSERT_EQ(test_support::RunCommand(std::string(ISSUEC_PATH) + " new '" + folder_.string() + "'").exitStatus, 0);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Saves a new line `n` (1-based) of one of the issue's texts, as an editor
  // saves: the whole file written anew.
  void SaveLine(const std::string& file, int n, const std::string& text) const {
    std::ifstream in(folder_ / file);
    std::string line, all;
    for (int i = 1; std::getline(in, line); ++i) all += (i == n ? text : line) + "\n";
    in.close();
    std::ofstream(folder_ / file, std::ios::trunc) << all;
  }

  std::string Program(const std::string& entry) const {
    return std::string(ISSUEC_PATH) + " preview '" + folder_.string() + "'" + (entry.empty() ? "" : " " + entry);
  }

  fs::path folder_;
};

TEST_F(Preview, OpensTheEntryAndRedrawsWhereTheUserWasOnEverySave) {
  TmuxPane pane(PaneOptions{.name = "preview", .program = Program("trivia"), .utf8Locale = true});
  ASSERT_TRUE(pane.Start());
  ASSERT_TRUE(pane.WaitForText("Entry 7: the trivia column.")) << pane.Capture();
  pane.Press("PageDown");  // lines 17 to 33 in the window
  ASSERT_TRUE(pane.WaitForText("line 20 of 100")) << pane.Capture();
  SaveLine("07-trivia.txt", 21, "a line written while the preview looks");
  ASSERT_TRUE(pane.WaitForText("a line written while the preview looks")) << pane.Capture();
  EXPECT_EQ(pane.Capture().find("Entry 7: the trivia column."), std::string::npos) << "scrolled back to the top";
  // A broken save: the faults on the screen, the preview still running.
  SaveLine("07-trivia.txt", 21, "a curly \xE2\x80\x99 quote");
  ASSERT_TRUE(pane.WaitForText("07-trivia.txt:21:9: U+2019 is not in code page 437")) << pane.Capture();
  EXPECT_NE(pane.Capture().find("1 fault"), std::string::npos);
  SaveLine("07-trivia.txt", 21, "mended");
  ASSERT_TRUE(pane.WaitForText("mended")) << pane.Capture();
  EXPECT_NE(pane.Capture().find("line 20 of 100"), std::string::npos) << "not where the user was";
  pane.Press("Escape");  // back to the drop-down, as in the reader
  ASSERT_TRUE(pane.WaitForText("Local Scene")) << pane.Capture();
  pane.Press("C-c");
  ASSERT_TRUE(pane.Ended());
}

TEST_F(Preview, StartsAtTheTitleWithoutAnEntry) {
  TmuxPane pane(PaneOptions{.name = "preview-title", .program = Program(""), .utf8Locale = true});
  ASSERT_TRUE(pane.Start());
  ASSERT_TRUE(pane.WaitForText("rows 0 to 21 are yours to draw")) << pane.Capture();
  ASSERT_TRUE(pane.WaitForText("QoRIX Info")) << pane.Capture();
  pane.Press("C-c");
  ASSERT_TRUE(pane.Ended());
}

TEST_F(Preview, RefusesAFolderWithoutAnIssue) {
  test_support::CommandResult run =
      test_support::RunCommand(std::string(ISSUEC_PATH) + " preview '" + folder_.string() + "/nothing' 2>&1 </dev/null");
  EXPECT_EQ(run.exitStatus, 2) << run.output;
  EXPECT_NE(run.output.find("holds no issue; make one with issuec new"), std::string::npos) << run.output;
}

TEST_F(Preview, RefusesAnEntryTheIssueHasNot) {
  test_support::CommandResult run = test_support::RunCommand(Program("no-such-entry") + " 2>&1 </dev/null");
  EXPECT_EQ(run.exitStatus, 2) << run.output;
  EXPECT_NE(run.output.find("has no entry \"no-such-entry\"; give a number from 1 to 13 or a name: news, members"),
            std::string::npos)
      << run.output;
}

}  // namespace
