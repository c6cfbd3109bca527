// The painted form cell by cell, its banner, the highlights and dims of the
// flow, the meter, and the colour presets.
#include <gtest/gtest.h>

#include "applyform/colour_presets.h"
#include "applyform/field_table.h"
#include "applyform/form_screen.h"
#include "applyform/form_steps.h"
#include "headless/scripted_backend.h"
#include "applyform/text_window.h"
#include "form_harness.h"

namespace applyform_test {
namespace {

using console::Attribute;

// The low four bits are the foreground and the next three the background, so 0x78 is colour 8 on
// colour 7.
constexpr Attribute kLightGrey = 0x07, kDarkGrey = 0x08, kWhite = 0x0F, kLightGreen = 0x0A,
                    kYellow = 0x0E, kDarkGreyOnLightGrey = 0x78;
// A window colour nobody else uses: cells the form never writes keep it.
constexpr Attribute kUnwritten = 0x1E;

// Gives each test a text-mode screen with nothing of the form on it yet; the tests call FormScreen
// themselves. The members refer to one another, so they must stay declared in the order backend,
// machine, window.
class FormScreenTest : public ::testing::Test {
 protected:
  FormScreenTest() : pc_(backend_), window_(pc_) {
    pc_.SetTextMode();
    // Set before FormScreen runs, so that the tests can tell cells the form painted from those
    // left in the window's starting colour.
    window_.SetCurrentAttribute(kUnwritten);
  }
  const console::Display& display() const { return pc_.display(); }

  console::ScriptedBackend backend_;
  console::Pc pc_;
  applyform::TextWindow window_;
};

// Rows of the form as the layout describes them, in UTF-8, columns 1-79.
std::string Box(std::string_view inside) {  // "│" + 77 columns + "│"
  // Callers pass the inside without padding. The left bar takes column 1, the fill runs up to
  // column 78 and the right bar lands on column 79.
  std::string row = "│" + std::string(inside);
  // Width is counted in code page 437 bytes, one per screen column; in UTF-8 a line-drawing
  // character alone takes three bytes and would make the padding too short.
  const std::string cp = Cp437(row);
  return row + Repeat(" ", 78 - static_cast<int>(cp.size())) + "│";
}

// Builds a row with two halves: the left one fills columns 2-38, the divider stands at 39 and the
// right one fills columns 40-78. The added leading space puts left labels at column 3, and a right
// part of 39 characters, such as a rule, needs no padding.
std::string FieldRow(std::string_view left, std::string_view right) {
  std::string leftPart = " " + std::string(left);
  const int leftWidth = static_cast<int>(Cp437(leftPart).size());
  std::string row = "│" + leftPart + Repeat(" ", 37 - leftWidth) + "│" + std::string(right);
  const int width = static_cast<int>(Cp437(row).size());
  return row + Repeat(" ", 78 - width) + "│";
}

const std::string kRule = "│" + Repeat("─", 77) + "│";

struct ExpectedRow {
  int row;
  std::string utf8;  // starts at column 1
};

// Rows 2 and 3 hold the banner and are left out here, because the banner test checks them by
// decoding their cells.
std::vector<ExpectedRow> PlainRows() {
  return {
      {1, "┌" + Repeat("─", 77) + "┐"},
      {4, kRule},
      {5, Box(" ■  Board Info / Personal Info ■")},
      {6, kRule},
      {7, FieldRow("■ Board Name ■:", "■ HD Size    ■:")},
      {8, FieldRow("■ Data Numb. ■:", "■ Other Nets ■:")},
      {9, FieldRow("■ BBS Sftwre ■:", Repeat("─", 39))},
      {10, FieldRow("■ Modem Type ■:", "■ Personal Views / Thoughts ■")},
      {11, FieldRow("■ Baud Rate  ■:", Repeat("─", 39))},
      {12, FieldRow("■ Handle     ■:", "■ Pirating   ■")},
      {13, FieldRow("■ Real Name  ■:", "■ Anarchy    ■")},
      {14, FieldRow("■ Voice Numb.■:", "■ Hacking    ■")},
      {15, FieldRow("■ Location   ■:", "■ Censorship ■")},
      {16, "└" + Repeat("─", 77) + "┘"},
      {17, "   │ Complete O Meter :      │"},
      {18, "   └" + Repeat("─", 25) + "┘"},
  };
}

TEST_F(FormScreenTest, RowsOutsideTheBannerMatchTheLayoutInLightGrey) {
  applyform::FormScreen(window_);
  for (const ExpectedRow& expected : PlainRows()) {
    const std::string bytes = Cp437(expected.utf8);
    // Guards the expected data, not the form: a mistyped row would otherwise compare the wrong
    // number of columns. Rows 17 and 18 end with the meter box at column 30, the others with the
    // frame at column 79.
    ASSERT_EQ(bytes.size(), expected.row >= 17 ? 30u : 79u) << "test row " << expected.row;
    EXPECT_EQ(RowText(display(), expected.row, 1, static_cast<int>(bytes.size())), bytes) << "row " << expected.row;
    for (int column = 1; column <= static_cast<int>(bytes.size()); ++column)
      EXPECT_EQ(CellAt(display(), column, expected.row).attribute, kLightGrey)
          << "column " << column << " row " << expected.row;
  }
}

TEST_F(FormScreenTest, NothingIsWrittenBeyondTheBoxes) {
  applyform::FormScreen(window_);
  const console::Cell blank{' ', kUnwritten};
  for (int row = 1; row <= 25; ++row) {
    // Column 80 stays untouched in every row, rows 17-18 are untouched from column 31 on, and rows
    // 19-25 entirely.
    const int width = row <= 16 ? 79 : row <= 18 ? 30 : 0;
    for (int column = width + 1; column <= 80; ++column)
      ASSERT_EQ(CellAt(display(), column, row), blank) << "column " << column << " row " << row;
  }
  // The form leaves the cursor at the start of the row below the meter box, with light grey as the
  // current colour.
  EXPECT_EQ(window_.CursorColumn(), 1);
  EXPECT_EQ(window_.CursorRow(), 19);
  EXPECT_EQ(window_.CurrentAttribute(), kLightGrey);
}

// Decodes the two banner rows back into four pixel rows, checking each cell
// against the shading rules on the way.
TEST_F(FormScreenTest, BannerCellsFollowTheShadingRulesAndSpellTheWords) {
  applyform::FormScreen(window_);
  EXPECT_EQ(CellAt(display(), 1, 2).character, 0xB3);
  EXPECT_EQ(CellAt(display(), 79, 2).character, 0xB3);
  // Columns 2 and 78 are the blank margins around the banner's columns 3-77. The left margin is
  // white in the upper row but light grey in the lower one, and the comparison includes the colour
  // although a blank shows no foreground.
  EXPECT_EQ(CellAt(display(), 2, 2), (console::Cell{' ', kWhite}));
  EXPECT_EQ(CellAt(display(), 2, 3), (console::Cell{' ', kLightGrey}));
  EXPECT_EQ(CellAt(display(), 78, 2), (console::Cell{' ', kLightGrey}));
  EXPECT_EQ(CellAt(display(), 78, 3), (console::Cell{' ', kLightGrey}));

  // Indexed directly by the 1-based column, hence 80 entries for columns up to 77.
  std::vector<bool> lit(80, false);
  for (int column = 3; column <= 77; ++column) {
    const console::Cell upper = CellAt(display(), column, 2);
    const console::Cell lower = CellAt(display(), column, 3);
    // Each text cell carries two pixels, one above the other, so rows 2 and 3 together give four
    // pixel rows, p1 at the top.
    bool p1 = false, p2 = false, p3 = false, p4 = false;
    ASSERT_EQ(upper.attribute, kWhite) << "column " << column;
    // In code page 437, 0xDB is the full block, 0xDF the upper half and 0xDC the lower half. The
    // upper row is white throughout, blanks included.
    switch (upper.character) {
      case 0xDB: p1 = p2 = true; break;
      case 0xDF: p1 = true; break;
      case 0xDC: p2 = true; break;
      case ' ': break;
      default: FAIL() << "row 2 column " << column << " holds " << int(upper.character);
    }
    // With both lower pixels set, a lower half block in dark grey on light grey shows light grey
    // above dark grey. The same character on black means p4 alone, so the colour decides between
    // the two cases.
    if (lower == console::Cell{0xDC, kDarkGreyOnLightGrey}) {
      p3 = p4 = true;
    } else if (lower == console::Cell{0xDF, kLightGrey}) {
      p3 = true;
    } else if (lower == console::Cell{0xDC, kDarkGrey}) {
      p4 = true;
    } else {
      ASSERT_EQ(lower.character, ' ') << "row 3 column " << column;
    }
    // A column belongs to a letter if any of its four pixels is set; the shape of the letters is
    // not compared.
    lit[static_cast<std::size_t>(column)] = p1 || p2 || p3 || p4;
  }
  // Letters (runs of lit columns) separated by one blank column, words by 3 or 4.
  EXPECT_TRUE(lit[3]) << "the letters start at column 3";
  EXPECT_TRUE(lit[77]) << "the letters end at column 77";
  std::vector<int> gaps;
  int letters = 0;
  // Splits columns 3-77 into alternating runs. A lit run counts as one letter, so a letter with an
  // empty column inside would count twice and two touching letters once.
  for (int column = 3; column <= 77;) {
    if (lit[static_cast<std::size_t>(column)]) {
      ++letters;
      while (column <= 77 && lit[static_cast<std::size_t>(column)]) ++column;
    } else {
      int gap = 0;
      while (column <= 77 && !lit[static_cast<std::size_t>(column)]) ++gap, ++column;
      gaps.push_back(gap);
    }
  }
  // W E X L, N E T, A P P L I C A T I O N: 18 letters, 17 gaps.
  EXPECT_EQ(letters, 18);
  // Fatal on a mismatch, because the positions of the word gaps below make sense only with 17
  // entries.
  ASSERT_EQ(gaps.size(), 17u);
  for (std::size_t i = 0; i < gaps.size(); ++i) {
    // Counting from 0, gaps 0-2 lie inside the four-letter first word, so gap 3 follows it; gaps 4
    // and 5 lie inside the second word and gap 6 follows that.
    const bool wordGap = i == 3 || i == 6;
    if (wordGap) {
      EXPECT_TRUE(gaps[i] == 3 || gaps[i] == 4) << "gap " << i;
    } else {
      EXPECT_EQ(gaps[i], 1) << "gap " << i;
    }
  }
}

struct LabelCase {
  int field;
  int column, row;
};

void PrintTo(const LabelCase& c, std::ostream* out) { *out << "Field" << c.field; }
// Runs on the painted-form fixture and adds the field under test as parameter, with the place
// where its label must stand.
class LabelSteps : public FormScreenTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(LabelSteps, HighlightThenDimCoverExactlyTheLabelCells) {
  const LabelCase c = GetParam();
  applyform::FormScreen(window_);
  // A copy, since the steps below repaint the live display and are compared against this state.
  const console::Display before = display();
  const applyform::FormField& field = applyform::Field(c.field);
  applyform::HighlightLabel(window_, field);
  const std::string label = RowText(display(), c.row, c.column, 15);
  EXPECT_EQ(label[0], '\xFE');
  EXPECT_EQ(label[13], '\xFE');
  EXPECT_EQ(label[14], ':');
  EXPECT_EQ(CellAt(display(), c.column, c.row).attribute, kLightGreen);
  for (int i = 1; i <= 12; ++i) EXPECT_EQ(CellAt(display(), c.column + i, c.row).attribute, kWhite) << i;
  EXPECT_EQ(CellAt(display(), c.column + 13, c.row).attribute, kLightGreen);
  EXPECT_EQ(CellAt(display(), c.column + 14, c.row).attribute, kLightGrey);
  // The answer starts right after the 15 label cells, which is the cursor position AskingField
  // expects with nothing typed.
  EXPECT_EQ(window_.CursorColumn(), c.column + 15);
  EXPECT_EQ(window_.CursorRow(), c.row);
  EXPECT_EQ(window_.CurrentAttribute(), kLightGrey);
  // The label text is the form's own (except the colon the views gain).
  EXPECT_EQ(label.substr(0, 14), RowText(before, c.row, c.column, 14));
  // Everything else in the label's row must stay as painted, including the label in the other half
  // of the row.
  for (int column = 1; column <= 80; ++column) {
    if (column >= c.column && column < c.column + 15) continue;
    ASSERT_EQ(CellAt(display(), column, c.row), CellAt(before, column, c.row)) << "column " << column;
  }

  applyform::DimLabel(window_, field);
  // Dimming recolours all 15 cells, markers and colon too, and keeps the colon that highlighting
  // wrote.
  EXPECT_EQ(RowText(display(), c.row, c.column, 15), label);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(CellAt(display(), c.column + i, c.row).attribute, kDarkGrey) << i;
}

// The cases sit at the ends of each run of labels: 9 to 10 jumps to the right half, and 11 to 12
// skips from row 8 to row 12 over the second heading.
INSTANTIATE_TEST_SUITE_P(Fields, LabelSteps,
                         ::testing::Values(LabelCase{1, 3, 7}, LabelCase{8, 3, 14}, LabelCase{9, 3, 15},
                                           LabelCase{10, 40, 7}, LabelCase{11, 40, 8}, LabelCase{12, 40, 12},
                                           LabelCase{15, 40, 15}),
                         [](const auto& info) { return "Field" + std::to_string(info.param.field); });

TEST_F(FormScreenTest, HeadingsHighlightMarkersGreenWordsYellowAndDimToDarkGrey) {
  applyform::FormScreen(window_);
  // The widths include both markers, so the headings cover columns 3-33 of row 5 and columns 40-68
  // of row 10.
  struct { int section, column, row, width; } headings[] = {{0, 3, 5, 31}, {1, 40, 10, 29}};
  for (const auto& h : headings) {
    const std::string text = RowText(display(), h.row, h.column, h.width);
    applyform::HighlightHeading(window_, applyform::kFormSections[static_cast<std::size_t>(h.section)]);
    EXPECT_EQ(RowText(display(), h.row, h.column, h.width), text);
    EXPECT_EQ(CellAt(display(), h.column, h.row).attribute, kLightGreen);
    EXPECT_EQ(CellAt(display(), h.column + h.width - 1, h.row).attribute, kLightGreen);
    // The blanks between the words take the yellow as well.
    for (int i = 1; i < h.width - 1; ++i) EXPECT_EQ(CellAt(display(), h.column + i, h.row).attribute, kYellow);
    EXPECT_EQ(CellAt(display(), h.column + h.width, h.row).attribute, kLightGrey) << "one past the heading";
    applyform::DimHeading(window_, applyform::kFormSections[static_cast<std::size_t>(h.section)]);
    for (int i = 0; i < h.width; ++i) EXPECT_EQ(CellAt(display(), h.column + i, h.row).attribute, kDarkGrey);
  }
}

TEST_F(FormScreenTest, MeterTextsCoverTheirPredecessorsWithNoTrace) {
  applyform::FormScreen(window_);
  applyform::SetMeter(window_, "0%");
  // The meter text has six columns, 24-29, and the box's right side at column 30 must survive each
  // update.
  EXPECT_EQ(RowText(display(), 17, 24, 7), "0%    \xB3");
  for (const applyform::FormField& field : applyform::kFieldTable) {
    applyform::SetMeter(window_, field.meterText);
    std::string expected(field.meterText);
    // Padding the expected text with blanks catches leftovers: after "7%" the six columns must
    // read as those two characters and four blanks.
    expected.resize(6, ' ');
    EXPECT_EQ(RowText(display(), 17, 24, 6), expected) << "after field " << field.number;
    // White is required for the text's own characters only, not for the blanks behind them.
    for (std::size_t i = 0; i < field.meterText.size(); ++i)
      EXPECT_EQ(CellAt(display(), 24 + static_cast<int>(i), 17).attribute, kWhite);
  }
  EXPECT_EQ(RowText(display(), 17, 6, 25), "Complete O Meter :100%  \xB3");
}

TEST(MeterSequence, IsTheFixedTextsNotFifteenths) {
  // Fields 6 to 13 differ from rounded fifteenths: the sixth text is 47% where 6/15 would give
  // 40%, and the thirteenth is 91% where 13/15 would give 87%.
  const char* expected[] = {"7%", "13%", "20%", "27%", "33%", "47%", "53%", "60%",
                            "67%", "73%", "80%", "87%", "91%", "93%", "100%"};
  for (int i = 0; i < 15; ++i) EXPECT_EQ(applyform::kFieldTable[static_cast<std::size_t>(i)].meterText, expected[i]);
}

struct PresetCase {
  applyform::ColourPreset preset;
  Attribute before, after;
};

TEST(ColourPresets, SetForegroundAndBackgroundAndClearBlink) {
  using P = applyform::ColourPreset;
  // The starting values carry colours or a blink bit (0x80) that the preset must replace. CyanText
  // sets the foreground alone: 0xC1 loses its blink bit, keeps background 4 and takes foreground
  // 3, giving 0x43.
  const PresetCase cases[] = {
      {P::WhiteOnBlack, 0x9A, 0x0F},        {P::LightGreyOnBlack, 0x1E, 0x07},
      {P::DarkGreyOnBlack, 0x70, 0x08},     {P::LightGreenOnBlack, 0x07, 0x0A},
      {P::CyanText, 0x78, 0x73},            // keeps light grey background
      {P::CyanText, 0xC1, 0x43},            // drops blink, keeps red background
      {P::DarkGreyOnLightGrey, 0x8F, 0x78}, {P::YellowOnBlack, 0x4F, 0x0E},
  };
  console::ScriptedBackend backend;
  console::Pc pc(backend);
  applyform::TextWindow window(pc);
  for (const PresetCase& c : cases) {
    window.SetCurrentAttribute(c.before);
    applyform::ApplyPreset(window, c.preset);
    EXPECT_EQ(window.CurrentAttribute(), c.after) << "from " << int(c.before);
  }
  // Chains the two named calls: 0x07 becomes 0x78, then cyan changes the foreground and leaves the
  // grey background, giving 0x73.
  window.SetCurrentAttribute(0x07);
  applyform::DarkGreyOnLightGrey(window);
  applyform::CyanText(window);
  EXPECT_EQ(window.CurrentAttribute(), 0x73);
}

}  // namespace
}  // namespace applyform_test
