// How the 80x25 screen fits the terminal: the size table, the notice, the
// row the 24-row view leaves out, and that view drawn by the renderer into
// a real emulator of 24 rows.
#include "terminal/screen_fit.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "console/cp437.h"
#include "terminal/renderer.h"
#include "vterm_terminal.h"

namespace console::terminal {
namespace {

TEST(ScreenFit, WholeFromEightyByTwentyFiveTheShortViewOnTwentyFourRowsElseTheNotice) {
  struct Case {
    int columns, rows;
    Fit fit;
  };
  for (const Case& c : {Case{80, 25, Fit::Whole}, Case{200, 60, Fit::Whole}, Case{80, 24, Fit::ShortView},
                        Case{132, 24, Fit::ShortView}, Case{79, 25, Fit::Notice}, Case{80, 23, Fit::Notice},
                        Case{79, 24, Fit::Notice}, Case{1, 1, Fit::Notice}})
    EXPECT_EQ(FitFor(c.columns, c.rows), c.fit) << c.columns << "x" << c.rows;
}

TEST(ScreenFit, TheNoticeSaysWhatIsNeededWhatThereIsAndHowToLeave) {
  char notice[kNoticeSize];
  const std::string text(notice, FormatNotice(60, 20, notice, sizeof notice));
  EXPECT_NE(text.find("80x25"), std::string::npos);
  EXPECT_NE(text.find("80x24 will do"), std::string::npos);
  EXPECT_NE(text.find("This one is 60x20"), std::string::npos);
  EXPECT_NE(text.find("Ctrl-C ends the program"), std::string::npos);
  EXPECT_TRUE(std::string_view(text).starts_with("\x1b[?2026h"));
  EXPECT_TRUE(std::string_view(text).ends_with("\x1b[?2026l"));
  EXPECT_EQ(FormatNotice(60, 20, notice, 10), 0u) << "too small a buffer gives nothing, never half";
}

// A screen of text on every row, in one colour.
Display Busy() {
  Display display;
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column)
      display.At(row, column) = Cell{static_cast<std::uint8_t>('a' + (row + column) % 26), 0x07};
  display.cursorShape = 0x2000;  // hidden
  return display;
}

void Fill(Display& display, int row, Cell cell) {
  for (int column = 0; column < kColumns; ++column) display.At(row, column) = cell;
}

TEST(RowToLeaveOut, TheRowThatCarriesLeastNeverTheCursorsRow) {
  struct Case {
    const char* what;
    int blankRow;        // a blank row, or -1
    int ruleRow;         // a row of one repeated glyph, or -1
    int cursorRow;       // the visible cursor's row, or -1 (hidden)
    int previous;
    int expected;
  };
  const Case cases[] = {
      {"a blank bottom row (the viewer's)", 24, -1, -1, -1, 24},
      {"a blank row anywhere", 3, -1, -1, -1, 3},
      {"a rule under a bar (the reader's menus)", -1, 24, -1, -1, 24},
      {"a blank row and a rule carry alike: the lowest", 10, 24, -1, -1, 24},
      {"never the cursor's row", 24, -1, 24, -1, -1},  // the next least: any text row; checked below
      {"a tie keeps the row left out before", 24, 20, -1, 20, 20},
      {"a tie with no earlier choice: the lowest row", 24, 20, -1, -1, 24},
  };
  for (const Case& c : cases) {
    Display display = Busy();
    if (c.blankRow >= 0) Fill(display, c.blankRow, Cell{0x20, 0x07});
    if (c.ruleRow >= 0) {  // shaded in two colours, as the reader's
      Fill(display, c.ruleRow, Cell{0xC4, 0x03});
      for (int column = 16; column < 48; ++column) display.At(c.ruleRow, column).attribute = 0x0B;
    }
    if (c.cursorRow >= 0) {
      display.cursorShape = 0x0607;
      display.cursorRow = c.cursorRow;
    }
    const int row = RowToLeaveOut(display, c.previous);
    if (c.expected >= 0) {
      EXPECT_EQ(row, c.expected) << c.what;
    }
    if (c.cursorRow >= 0) {
      EXPECT_NE(row, c.cursorRow) << c.what;
    }
  }
}

TEST(RowToLeaveOut, ABlankRowCountsAsBlankWhateverItsGlyphsButNotWithAnotherBackground) {
  Display display = Busy();
  for (int column = 0; column < kColumns; ++column)  // 00h, blank and FFh all show as blanks
    display.At(12, column) = Cell{static_cast<std::uint8_t>(column % 3 == 0 ? 0x00 : column % 3 == 1 ? 0x20 : 0xFF),
                                  static_cast<std::uint8_t>(column % 2 ? 0x07 : 0x0F)};
  Fill(display, 24, Cell{0x20, 0x07});
  for (int column = 0; column < kColumns; column += 2) display.At(24, column) = Cell{0x20, 0x17};
  EXPECT_EQ(RowToLeaveOut(display, -1), 12);
}

TEST(MakeShortView, TheRowsBelowTheOneLeftOutMoveUpAndTheCursorWithThem) {
  Display display = Busy();
  display.cursorShape = 0x0607;
  display.cursorRow = 20;
  display.cursorColumn = 7;
  display.blinkEnabled = false;
  display.dac[5] = {1, 2, 3};
  Display view;
  MakeShortView(display, 10, view);
  for (int row = 0; row < kRows - 1; ++row)
    for (int column = 0; column < kColumns; ++column)
      ASSERT_EQ(view.At(row, column), display.At(row < 10 ? row : row + 1, column)) << row << "," << column;
  EXPECT_EQ(view.cursorRow, 19);
  EXPECT_EQ(view.cursorColumn, 7);
  EXPECT_FALSE(view.blinkEnabled);
  EXPECT_EQ(view.dac[5], display.dac[5]);
  MakeShortView(display, 24, view);
  EXPECT_EQ(view.cursorRow, 20) << "a cursor above the row left out stays";
}

TEST(ShortViewInATerminal, TwentyFourRowsShowTheScreenWithoutTheRowLeftOutAndNothingScrolls) {
  test_support::VtermTerminal terminal(kRows - 1, kColumns);  // 80x24
  Renderer renderer(terminal, ColourMode::TrueColour);
  renderer.SetTerminalRows(kRows - 1);
  Display display = Busy();
  display.dac = DefaultDac();
  Fill(display, 24, Cell{0xDF, 0x70});  // a rule under the bar
  display.cursorShape = 0x0607;
  display.cursorRow = 23;
  display.cursorColumn = 79;
  int leftOut = -1;
  Display view;
  auto check = [&](const char* when) {
    leftOut = RowToLeaveOut(display, leftOut);
    MakeShortView(display, leftOut, view);
    renderer.Frame(view);
    for (int row = 0; row < kRows - 1; ++row)
      for (int column = 0; column < kColumns; ++column)
        ASSERT_EQ(terminal.GlyphAt(row, column),
                  kCp437ToUnicode[display.At(row < leftOut ? row : row + 1, column).character])
            << when << ": row " << row << ", column " << column;
    const VTermPos cursor = terminal.Cursor();
    EXPECT_EQ(cursor.row, display.cursorRow > leftOut ? display.cursorRow - 1 : display.cursorRow) << when;
    EXPECT_EQ(cursor.col, display.cursorColumn) << when;
    EXPECT_EQ(terminal.linesScrolledOff, 0) << when;
  };
  check("first frame");
  EXPECT_EQ(leftOut, 24);
  // Rows moved up: at 25 rows a scroll region would move them; here they
  // are drawn, and nothing is drawn past the terminal's last row.
  for (int row = 0; row < 23; ++row)
    for (int column = 0; column < kColumns; ++column) display.At(row, column) = display.At(row + 1, column);
  check("rows moved");
  // The rule becomes text and a middle row goes blank: that row is left out now.
  for (int column = 0; column < kColumns; ++column) display.At(24, column) = Cell{static_cast<std::uint8_t>('A' + column % 26), 0x1E};
  Fill(display, 5, Cell{0x20, 0x00});
  check("another row left out");
  EXPECT_EQ(leftOut, 5);
}

}  // namespace
}  // namespace console::terminal
