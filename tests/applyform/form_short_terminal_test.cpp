// The form on a terminal of 80x24: 24 of its 25 rows show (the row left
// out carries nothing: below the form until the prompt, the bottom row
// after it), so every label, answer, the meter, the prompt and the closing
// text are seen while it is filled to its end. Below 80x24 the notice
// holds the form: keys typed meanwhile are acted on once the screen shows.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "applyform/field_table.h"
#include "form_harness.h"
#include "tmux_pane.h"

namespace applyform_test {
namespace {

constexpr const char* kFile = "WEXLNET.APP";

class ShortPane : public test_support::TmuxPane {
 public:
  explicit ShortPane(const std::string& directory)
      : test_support::TmuxPane({.name = "applyform-24",
                                .program = "'" APPLYFORM_BINARY "'",
                                .workingDirectory = directory,
                                .statusFile = "rc",
                                .statusLine = false,
                                .utf8Locale = true}) {}

  bool StartAt(int columns, int rows) {
    if (!Start()) return false;
    Tmux("resize-window -x " + std::to_string(columns) + " -y " + std::to_string(rows));
    return true;
  }
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    std::stringstream text(Capture());
    for (std::string line; std::getline(text, line);) rows.push_back(line);
    rows.resize(25);
    return rows;
  }
  // Row `row` (1-based, as the form counts) holds `text`.
  bool RowHolds(int row, const std::string& text) const {
    return WaitFor([&] { return Rows()[row - 1].find(text) != std::string::npos; },
                   {.limit = std::chrono::seconds(20)});
  }
};

std::vector<std::string> Answers() {
  std::vector<std::string> answers;
  for (int field = 1; field <= 15; ++field) answers.push_back("answer " + std::to_string(field) + " ok");
  return answers;
}

TEST(FormOnTwentyFourRows, FilledToItsEndWithEveryAnswerTheMeterThePromptAndTheClosingTextSeen) {
  if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  ScratchDirectory dir;
  ShortPane pane(dir.path());
  ASSERT_TRUE(pane.StartAt(80, 24));
  ASSERT_EQ(pane.Tmux("display -p '#{pane_width}x#{pane_height}'"), "80x24\n");
  ASSERT_TRUE(pane.RowHolds(17, "Complete O Meter :0%")) << pane.Capture();
  const std::vector<std::string> answers = Answers();
  for (int field = 1; field <= 15; ++field) {
    const applyform::FormField& f = applyform::Field(field);
    pane.Type(answers[field - 1]);
    pane.Press("Enter");
    ASSERT_TRUE(pane.RowHolds(f.row, answers[field - 1])) << "field " << field << "\n" << pane.Capture();
    ASSERT_TRUE(pane.RowHolds(17, "Complete O Meter :" + std::string(f.meterText))) << pane.Capture();
  }
  // Every answer still there together, and the prompt on its row.
  for (int field = 1; field <= 15; ++field)
    EXPECT_NE(pane.Rows()[applyform::Field(field).row - 1].find(answers[field - 1]), std::string::npos) << field;
  ASSERT_TRUE(pane.RowHolds(24, "Press any key to continue")) << pane.Capture();
  pane.Type("x");
  ASSERT_TRUE(pane.RowHolds(9, "Thank you for applying to WEXLnet.")) << pane.Capture();
  ASSERT_TRUE(pane.Ended());
  EXPECT_EQ(pane.Status(), "0\n");
  EXPECT_EQ(pane.ModesAfter(), pane.ModesBefore());
  EXPECT_EQ(ReadWholeFile(kFile), ExpectedFile(answers));
}

TEST(FormBelowTwentyFourRows, AnswersTypedUnderTheNoticeWaitUntilTheScreenShows) {
  if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  ScratchDirectory dir;
  ShortPane pane(dir.path());
  ASSERT_TRUE(pane.StartAt(80, 20));
  ASSERT_TRUE(pane.WaitForText("Ctrl-C ends the program")) << pane.Capture();
  const std::vector<std::string> answers = Answers();
  for (const std::string& answer : answers) {
    pane.Type(answer);
    pane.Press("Enter");
  }
  pane.Type("x");
  // Typed blind: nothing is acted on while the notice shows.
  EXPECT_FALSE(pane.Ended({.limit = std::chrono::milliseconds(1500)}));
  EXPECT_TRUE(pane.WaitForText("Ctrl-C ends the program")) << pane.Capture();
  pane.Tmux("resize-window -x 80 -y 24");
  ASSERT_TRUE(pane.Ended({.limit = std::chrono::seconds(30)})) << pane.Capture();
  EXPECT_EQ(pane.Status(), "0\n");
  EXPECT_EQ(ReadWholeFile(kFile), ExpectedFile(answers));
}

TEST(FormBelowTwentyFourRows, CtrlCUnderTheNoticeEndsTheFormAtOnce) {
  if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  ScratchDirectory dir;
  ShortPane pane(dir.path());
  ASSERT_TRUE(pane.StartAt(70, 30));
  ASSERT_TRUE(pane.WaitForText("Ctrl-C ends the program")) << pane.Capture();
  pane.Type("half an answer");
  pane.Press("C-c");
  ASSERT_TRUE(pane.Ended());
  EXPECT_EQ(pane.Status(), "255\n");
  EXPECT_EQ(pane.ModesAfter(), pane.ModesBefore());
}

}  // namespace
}  // namespace applyform_test
