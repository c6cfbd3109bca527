// The article viewer's screens: frame, window, clamp and keys, cell by cell.
#include <gtest/gtest.h>

#include "expected_screens.h"
#include "issue_images.h"

namespace reader::testing {
namespace {

using namespace keys;

// Plays a string of keys through the reader and checks the display it leaves, either whole against
// a screen built from the same image or cell by cell. ToEntry supplies the keys that open an
// entry, and each test adds its own after them. The text window is rows 4 to 20, 17 rows of 80
// cells, and the footer picture starts at row 21. Each run starts afresh, so no scroll position
// carries over from one case to the next.
class ViewerScreens : public OnEachImage {};

struct Scroll {
  const char* what;
  int entry;
  std::string keys;  // after the viewer opened
  int top;           // the text line in window row 4
};

TEST_P(ViewerScreens, ScrollingKeysMoveTheTopLineWithinItsClamp) {
  const Scroll scrolls[] = {
      {"entry 1 at the top", 1, "", 0},
      {"entry 1 at its end", 1, Times(5, PgDn), 68},
      {"entry 1 down at its end", 1, Times(5, PgDn) + Down, 68},
      {"entry 1 PgDn within 16 of the end", 1, Times(4, PgDn) + Times(5, Down) + PgDn, 68},
      {"entry 1 back up a line", 1, Times(5, PgDn) + Up, 67},
      {"entry 2 down a line", 2, Down, 1},
      {"entry 9 PgDn", 9, PgDn, 16},
      {"entry 9 PgDn PgDn", 9, PgDn + PgDn, 17},
      {"entry 9 PgDn PgDn PgUp", 9, PgDn + PgDn + PgUp, 1},
      {"entry 9 up at the top", 9, Up, 0},
      {"entry 9 PgUp from line 15", 9, Times(15, Down) + PgUp, 0},
      {"entry 4 down, down, up", 4, Down + Down + Up, 1},
      {"entry 7 to its end", 7, Times(6, PgDn), 83},
      {"entry 3, one page", 3, Down + PgDn + PgUp + Up, 0},
      {"entry 5, one page", 5, PgDn, 0},
      {"entry 10, one page", 10, Down, 0},
      {"entry 13, one page", 13, Down + PgDn, 0},
      {"letters and sideways keys do nothing", 9, PgDn + "HIPQ" + Left + Right + Home + F1, 16},
      {"H I P Q are not arrows", 12, "PPPQQ", 0},
  };
  for (const Scroll& s : scrolls) {
    SCOPED_TRACE(s.what);
    const console::ScriptedRun run = RunOn(image(), ToEntry(s.entry) + s.keys);
    EXPECT_EQ(Differences(ViewerScreenOf(image(), s.entry, s.top), run.display), "");
  }
}

TEST_P(ViewerScreens, EveryEntryOpensAtItsTopLineEvenAfterItWasLeftAtItsEnd) {
  for (int entry = 1; entry <= kEntryCount; ++entry) {
    SCOPED_TRACE("entry " + std::to_string(entry));
    const std::string open = ToEntry(entry);
    // Seven pages ask for 112 lines, well past the end tops 68 and 83 in the table above. Esc
    // returns to the same highlighted item, so Enter opens the same entry again.
    const console::ScriptedRun run = RunOn(image(), open + Times(7, PgDn) + Esc + Enter);
    EXPECT_EQ(Differences(ViewerScreenOf(image(), entry, 0), run.display), "");
  }
}

TEST_P(ViewerScreens, TheEndOfEntryOneLeavesTheLastWindowCellBlank) {
  const console::ScriptedRun run = RunOn(image(), ToEntry(1) + Times(5, PgDn));
  const std::uint8_t* text = image().TextLine(1, 84);
  // Row 20 shows the text's last line, 79 cells, then the frame's blank.
  for (int c = 0; c < 79; ++c)
    EXPECT_EQ(run.display.At(20, c), (console::Cell{text[2 * c], text[2 * c + 1]})) << "column " << c;
  EXPECT_EQ(run.display.At(20, 79), kViewerBlank);
}

TEST_P(ViewerScreens, ASinglePageEntryLeavesTheWindowBlankAfterItsText) {
  struct Page {
    int entry, textCells;
  };
  // 1280 cells fill exactly 16 rows, 848 fill 10 rows and 48 cells, and 1078 fill 13 rows and 38
  // cells. All are under the window's 1360, so PgDn has nowhere to go.
  for (const Page p : {Page{3, 1280}, Page{13, 848}, Page{10, 1078}}) {
    SCOPED_TRACE("entry " + std::to_string(p.entry));
    const console::ScriptedRun run = RunOn(image(), ToEntry(p.entry) + PgDn);
    for (int i = p.textCells; i < 17 * 80; ++i)
      EXPECT_EQ(run.display.cells[4 * 80 + i], kViewerBlank) << "window cell " << i;
    // Guards the other side of the boundary: the blank check alone would still pass if the text
    // stopped short of its last cell.
    EXPECT_NE(run.display.cells[4 * 80 + p.textCells - 1].attribute, 0x00);
  }
}

TEST_P(ViewerScreens, APlainTextsTopLineIsDarkGreyAndTheLinesBelowLightGrey) {
  for (const std::string& keys : {std::string{}, Down, Down + Down + Up}) {
    const console::ScriptedRun run = RunOn(image(), ToEntry(11) + keys);
    // The colour goes with the window row, not with the text line, so the same attributes are
    // expected after scrolling down and back up.
    for (int c = 0; c < 80; ++c) EXPECT_EQ(run.display.At(4, c).attribute, 0x08) << "column " << c;
    for (int r = 5; r <= 20; ++r) EXPECT_EQ(run.display.At(r, 0).attribute, 0x07) << "row " << r;
  }
}

TEST_P(ViewerScreens, TheFooterHoldsTheTitleBetweenQuotesAndTheCreditAndRow24IsBlank) {
  struct Footer {
    int entry, quoteColumn;
  };
  // The closing quote takes the place of one cell in the title's 26 columns, 7 to 32; for entry 1
  // that is cell 22 - 7 = 15. At column 33 it sits just past them, so all 26 are compared.
  const Footer footers[] = {{1, 22}, {3, 33}, {9, 19}, {12, 31}, {13, 33}};
  for (const Footer f : footers) {
    SCOPED_TRACE("entry " + std::to_string(f.entry));
    const console::ScriptedRun run = RunOn(image(), ToEntry(f.entry));
    const console::Display& d = run.display;
    const std::uint8_t* title = image().Title(f.entry);
    const std::uint8_t* credit = image().Credit(layout::Entry(f.entry).credit);
    // Index 80 + 6 is column 6 in the second row of the footer picture, which is screen row 22.
    EXPECT_EQ(d.At(22, 6), image().viewerFooter[80 + 6]);
    for (int c = 7; c < 33; ++c) {
      if (c == f.quoteColumn) continue;
      EXPECT_EQ(d.At(22, c), (console::Cell{title[c - 7], 0x70})) << "column " << c;
    }
    EXPECT_EQ(d.At(22, f.quoteColumn), (console::Cell{0x27, 0x70}));
    for (int c = 44; c < 74; ++c) EXPECT_EQ(d.At(22, c), (console::Cell{credit[c - 44], 0x70})) << "column " << c;
    for (int c = 0; c < 80; ++c) EXPECT_EQ(d.At(24, c), kViewerBlank) << "row 24 column " << c;
    EXPECT_TRUE(console::CursorHidden(d.cursorShape));
  }
}

TEST_P(ViewerScreens, EscAndEnterBothLeaveAndTheKeyIsConsumed) {
  // Had the leaving key been left for the menus, Enter would open the viewer again.
  for (const std::string& leave : {Esc, Enter}) {
    const console::ScriptedRun run = RunOn(image(), ToEntry(4) + leave);
    // Entry 4 is item 4 of Info, so that item must be highlighted again. The blank is the
    // viewer's, not the mode set's, because the viewer has been on the screen.
    EXPECT_EQ(Differences(MenuScreenOf(image(), {MenuId::Info, 4}, kViewerBlank), run.display), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Issues, ViewerScreens, ::testing::ValuesIn(IssueImages()), ImageName);

}  // namespace
}  // namespace reader::testing
