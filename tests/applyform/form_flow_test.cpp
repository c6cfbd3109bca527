// Whole runs of the form under scripted keys: the closing screen, the state
// of the form at points along the way, the key left for the next program.
#include <gtest/gtest.h>

#include "applyform/settings.h"
#include "form_harness.h"

namespace applyform_test {
namespace {

// Text-mode attribute bytes, with the foreground colour in the low four bits. All of these have a
// zero high half, so they stand on black.
constexpr console::Attribute kLightGrey = 0x07, kDarkGrey = 0x08, kWhite = 0x0F, kLightGreen = 0x0A,
                             kYellow = 0x0E, kCyan = 0x03;

// One answer per question, in the order the form asks them: index i here pairs with labels[i] in
// the tests below, so inserting or moving an entry shifts every later check.
const std::vector<std::string> kAnswers = {"Loft",  "555-014-2207", "Renegade", "HST",  "14400",
                                           "Vexa",  "Val Exley",   "555-0100", "Here", "40MB",
                                           "Fido",  "no",          "maybe",    "yes",  "none"};

// A run up to the key prompt: the first frame that shows it, after which a
// key press ends the prompt.
struct PromptRun {
  FormOutcome outcome;
  // While this is false, underPrompt is still an empty Display, so the tests assert it before
  // reading the snapshot.
  bool seen = false;
  console::Display underPrompt{};
};

// Takes the script by value because it sets inputStaysOpen and replaces any onFrame the caller
// gave. The hook captures the local run by reference, which works because it is needed only during
// the RunFormScripted call below.
PromptRun RunToThePrompt(FormScript script) {
  PromptRun run;
  script.inputStaysOpen = true;
  script.onFrame = [&](console::ScriptedBackend& backend, const console::Display& d) {
    // Looks for the prompt in row 24, columns 37 to 41. The seen flag limits this to the first
    // match, so later frames of the same prompt neither overwrite the snapshot nor queue more
    // spaces.
    if (!run.seen && RowText(d, 24, 37, 5) == "Press") {
      // The copy is taken before the space is queued, so it holds the form as it stands under the
      // prompt and not the closing screen that follows.
      run.underPrompt = d;
      run.seen = true;
      backend.AddKeys(" ");
    }
  };
  run.outcome = RunFormScripted(script);
  return run;
}

TEST(FormFlow, CompletedRunLeavesTheTenClosingLinesInCyan) {
  ScratchDirectory dir;
  // The trailing "x" is the key that ends the prompt, and the keyWaitingAfterwards check below
  // relies on it.
  const FormOutcome run = RunFormScripted({TypeAnswers(kAnswers) + "x"});
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.exitCode, 0);
  using namespace applyform::settings;
  // Leading spaces count as written text and so must be cyan too. Row 3, for example, has 28
  // spaces and 16 characters: columns 1 to 44 are cyan and column 45 onward keeps 0x07.
  const std::string lines[10] = {
      "",
      Repeat(" ", 11) + "Rename WEXLNET.APP to the first letters of your board name.",
      Repeat(" ", 28) + "Ex: KESTRELS.APP",
      Repeat(" ", 22) + "Then zip it up and send it to:",
      "",
      Repeat(" ", 23) + std::string(kHeadquartersBoard) + " " + std::string(kHeadquartersNumber),
      Repeat(" ", 33) + "Nup: " + std::string(kJoinPassword),
      "",
      Repeat(" ", 23) + "Thank you for applying to WEXLnet.",
      Repeat(" ", 22) + "Coding:  " + std::string(kCodingCredits),
  };
  for (int row = 1; row <= 25; ++row) {
    std::string expected = row <= 10 ? lines[row - 1] : "";
    // RowText without a column and length is compared as a full 80-column row, so the expected
    // text is padded to match.
    expected.resize(80, ' ');
    EXPECT_EQ(RowText(run.display, row), expected) << "row " << row;
    for (int column = 1; column <= 80; ++column) {
      const bool written = row <= 10 && column <= static_cast<int>(lines[row - 1].size());
      // A fatal assertion, so a wrong colour stops at the first bad cell instead of reporting up
      // to 2000 of them.
      ASSERT_EQ(CellAt(run.display, column, row).attribute, written ? kCyan : 0x07)
          << "column " << column << " row " << row;
    }
  }
  EXPECT_EQ(run.display.cursorRow, 10);  // column 1, row 11
  EXPECT_EQ(run.display.cursorColumn, 0);
  EXPECT_EQ(run.display.dac, console::DefaultDac());
  EXPECT_TRUE(run.keyWaitingAfterwards) << "the key that ended the prompt is left unread";
  EXPECT_EQ(ReadWholeFile("WEXLNET.APP"), ExpectedFile(kAnswers));
}

TEST(FormFlow, BuildSettingsHaveTheirForm) {
  using namespace applyform::settings;
  // Fatal because the loop indexes twelve characters and a shorter value would be read past its
  // end.
  ASSERT_EQ(kHeadquartersNumber.size(), 12u);
  for (std::size_t i = 0; i < 12; ++i) {
    if (i == 3 || i == 7) {
      EXPECT_EQ(kHeadquartersNumber[i], '-');
    } else {
      EXPECT_TRUE(kHeadquartersNumber[i] >= '0' && kHeadquartersNumber[i] <= '9') << i;
    }
  }
  ASSERT_EQ(kJoinPassword.size(), 5u);
  for (char c : kJoinPassword) EXPECT_TRUE(c >= 'A' && c <= 'Z');
}

// The completed form as the prompt shows under it: all labels and both
// headings dark grey, the answers light grey, the meter at 100%.
TEST(FormFlow, FormUnderThePromptIsCompletelyDimmed) {
  ScratchDirectory dir;
  const PromptRun run = RunToThePrompt({TypeAnswers(kAnswers)});
  ASSERT_TRUE(run.seen);
  EXPECT_EQ(run.outcome.exitCode, 0);
  const console::Display& underPrompt = run.underPrompt;
  // Label positions in question order: nine down the left side, then two and four on the right.
  // Each label fills 15 cells and ends in a colon, so its answer begins 15 columns on, at column
  // 18 or 55.
  const struct { int column, row; } labels[] = {{3, 7},  {3, 8},  {3, 9},   {3, 10},  {3, 11},
                                                {3, 12}, {3, 13}, {3, 14},  {3, 15},  {40, 7},
                                                {40, 8}, {40, 12}, {40, 13}, {40, 14}, {40, 15}};
  for (int i = 0; i < 15; ++i) {
    const auto& l = labels[i];
    for (int k = 0; k < 15; ++k)
      EXPECT_EQ(CellAt(underPrompt, l.column + k, l.row).attribute, kDarkGrey) << "field " << i + 1;
    EXPECT_EQ(CellAt(underPrompt, l.column + 14, l.row).character, ':') << "field " << i + 1;
    const std::string& answer = kAnswers[static_cast<std::size_t>(i)];
    EXPECT_EQ(RowText(underPrompt, l.row, l.column + 15, static_cast<int>(answer.size())), answer);
    EXPECT_EQ(CellAt(underPrompt, l.column + 15, l.row).attribute, kLightGrey);
  }
  for (int k = 0; k < 31; ++k) EXPECT_EQ(CellAt(underPrompt, 3 + k, 5).attribute, kDarkGrey);
  for (int k = 0; k < 29; ++k) EXPECT_EQ(CellAt(underPrompt, 40 + k, 10).attribute, kDarkGrey);
  // The two trailing spaces are part of the check: nothing may be left behind the finished
  // percentage.
  EXPECT_EQ(RowText(underPrompt, 17, 24, 6), "100%  ");
  EXPECT_TRUE(console::CursorHidden(underPrompt.cursorShape));
}

// A break at a point of the flow shows which label and heading were lit.
struct FlowPoint {
  // Also becomes the suffix of the generated test name, so it must be unique and made of letters,
  // digits or underscores.
  const char* name;
  // Must stay between 0 and 14; at 15 there would be no next question to break in.
  int answered;          // then a break during the next question
  // Spelled out for each point because it is not simply answered / 15: ten answers expect 73%, not
  // 67%.
  const char* meter;
  int highlightedSection;  // 0 or 1
};

// GoogleTest finds this overload by argument-dependent lookup and prints the point's name in
// failures instead of its raw bytes.
void PrintTo(const FlowPoint& c, std::ostream* out) { *out << c.name; }
class FlowPoints : public ::testing::TestWithParam<FlowPoint> {};

TEST_P(FlowPoints, LabelsAndHeadingsFollowTheQuestions) {
  ScratchDirectory dir;
  const FlowPoint& p = GetParam();
  std::vector<std::string> answered(kAnswers.begin(), kAnswers.begin() + p.answered);
  FormScript script{TypeAnswers(answered)};
  // Questions count from 1 here while answered counts from 0, hence the + 1: with 10 answered, the
  // break comes at question 11.
  script.breakWhen = [&p](const console::Display& d) { return AskingField(d, p.answered + 1, 0); };
  const FormOutcome run = RunFormScripted(script);
  // 255 is the exit code of a broken-off run. With any other code the screen would belong to a
  // different moment and the colour checks would mean nothing.
  ASSERT_EQ(run.exitCode, 255);
  const struct { int column, row; } labels[] = {{3, 7},  {3, 8},  {3, 9},   {3, 10},  {3, 11},
                                                {3, 12}, {3, 13}, {3, 14},  {3, 15},  {40, 7},
                                                {40, 8}, {40, 12}, {40, 13}, {40, 14}, {40, 15}};
  for (int i = 0; i < 15; ++i) {
    // The label being asked has two colours, light green at its edge and white inside, so both its
    // first cell and one five columns in are sampled.
    const console::Attribute first = CellAt(run.display, labels[i].column, labels[i].row).attribute;
    const console::Attribute middle = CellAt(run.display, labels[i].column + 5, labels[i].row).attribute;
    if (i < p.answered) {
      EXPECT_EQ(middle, kDarkGrey) << "field " << i + 1 << " answered";
    } else if (i == p.answered) {
      EXPECT_EQ(first, kLightGreen) << "field " << i + 1 << " asked";
      EXPECT_EQ(middle, kWhite) << "field " << i + 1 << " asked";
    } else {
      EXPECT_EQ(middle, kLightGrey) << "field " << i + 1 << " to come";
    }
  }
  const console::Attribute one = CellAt(run.display, 10, 5).attribute;
  const console::Attribute two = CellAt(run.display, 45, 10).attribute;
  // The headings differ when unlit: the first has already had its turn and is dark grey, while the
  // second is still to come and stays light grey.
  EXPECT_EQ(one, p.highlightedSection == 0 ? kYellow : kDarkGrey);
  EXPECT_EQ(two, p.highlightedSection == 1 ? kYellow : kLightGrey);
  std::string meter = p.meter;
  EXPECT_EQ(RowText(run.display, 17, 24, static_cast<int>(meter.size())), meter);
}

// The first two and the last question, plus both sides of the section change: question 11 still
// lights the first heading although its label is on the right, and question 12 lights the second.
INSTANTIATE_TEST_SUITE_P(Points, FlowPoints,
                         ::testing::Values(FlowPoint{"First", 0, "0%", 0}, FlowPoint{"Second", 1, "7%", 0},
                                           FlowPoint{"Eleventh", 10, "73%", 0},
                                           FlowPoint{"Twelfth", 11, "80%", 1},
                                           FlowPoint{"Fifteenth", 14, "93%", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FormFlow, LongAnswerEchoesOnwardAndOnlyFortyReachTheFile) {
  ScratchDirectory dir;
  std::vector<std::string> answers(15, "");
  // From column 18, characters 0 to 62 fill row 7 up to column 80 and characters 63 to 69 land in
  // columns 1 to 7 of row 8.
  const std::string longAnswer = Repeat("0123456789", 7);  // 70: past column 80 from column 18
  answers[0] = longAnswer;
  const PromptRun run = RunToThePrompt({TypeAnswers(answers)});
  ASSERT_TRUE(run.seen);
  EXPECT_EQ(run.outcome.exitCode, 0);
  const console::Display& underPrompt = run.underPrompt;
  // Over the divider (column 39) and the frame (column 79), then on at column 1.
  EXPECT_EQ(RowText(underPrompt, 7, 18, 22), longAnswer.substr(0, 22));
  // Characters 22 to 36 fell on the label at columns 40 to 54, which is redrawn later, so the echo
  // is picked up again at column 55 with character 37. The empty answer there leaves it standing.
  EXPECT_EQ(RowText(underPrompt, 7, 55, 26), longAnswer.substr(37, 26));
  // Just two characters survive here, because the second question's label is redrawn from column
  // 3.
  EXPECT_EQ(RowText(underPrompt, 8, 1, 2), longAnswer.substr(63, 2));
  // Labels typed over are redrawn by their own highlight and dim; nothing else is repaired.
  EXPECT_EQ(RowText(underPrompt, 7, 40, 15), Cp437("■ HD Size    ■:"));
  EXPECT_EQ(RowText(underPrompt, 8, 3, 15), Cp437("■ Data Numb. ■:"));
  EXPECT_EQ(ReadWholeFile("WEXLNET.APP"), ExpectedFile(answers));
}

TEST(FormFlow, KeysTypedDuringTheOpeningFadeBeginTheFirstAnswer) {
  ScratchDirectory dir;
  // Nothing waits at the start; the keys come while the palette is half
  // dark, before the form is drawn. A flush at the mode reset would lose "Early".
  std::vector<std::string> answers(15, "");
  answers[0] = "Early";
  bool typedDuringFade = false;
  FormScript script;
  script.inputStaysOpen = true;
  script.onFrame = [&](console::ScriptedBackend& backend, const console::Display& d) {
    // Entry 7 strictly between black and 30 means a fade is under way. The flag makes the keys
    // arrive once, though several frames may qualify.
    if (!typedDuringFade && d.dac[7].red > 0 && d.dac[7].red < 30) {
      EXPECT_EQ(RowText(d, 17, 6, 18), std::string(18, ' ')) << "the form is not drawn yet";
      backend.AddKeys(TypeAnswers(answers) + "x");
      typedDuringFade = true;
    }
  };
  const FormOutcome run = RunFormScripted(script);
  // Tells a fade that never showed a matching frame, and so never queued the keys, apart from keys
  // that were queued and then lost.
  EXPECT_TRUE(typedDuringFade);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(ReadWholeFile("WEXLNET.APP"), ExpectedFile(answers));
}

}  // namespace
}  // namespace applyform_test
