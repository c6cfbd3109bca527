// The menu screens after the key sequences that matter, cell by cell.
#include <gtest/gtest.h>

#include "expected_screens.h"
#include "issue_images.h"
#include "reader/painters.h"

namespace reader::testing {
namespace {

using enum MenuId;
using namespace keys;

class MenuScreens : public OnEachImage {};

TEST_P(MenuScreens, StartShowsTheBackgroundAndTheBarWithInfoHighlightedAndTheCursorHidden) {
  const console::ScriptedRun run = RunOn(image(), "");
  EXPECT_TRUE(run.ended);
  // The last argument gives the bottom-right cell, which the menus never write: here it still
  // holds the blank of the mode set.
  EXPECT_EQ(Differences(MenuScreenOf(image(), {Info, 0}, kModeSetBlank), run.display), "");
  EXPECT_TRUE(console::CursorHidden(run.display.cursorShape));
  EXPECT_EQ(run.display.cursorShape, 0x2000);
}

// In a state, items count from 1; item 0 is the bar alone, with that menu highlighted and no
// drop-down open.
struct Walk {
  const char* what;
  std::string keys;
  ReaderState state;
};

// Each walk is a fresh run that starts at Info on the bar. The expected screen depends on the
// final state and not on the way there, so cells left over from an earlier drop-down show as
// differences. The bar wraps but a drop-down's items stop at both ends. For example, Left + Left +
// Enter + Down + Right goes to Quit, Reviews, Reviews 1, Reviews 2 and then Quit, which has no
// drop-down and so ends at item 0.
TEST_P(MenuScreens, AfterEachKeySequenceTheScreenIsThatOfTheStateReached) {
  const Walk walks[] = {
      {"Info drop-down", Enter, {Info, 1}},
      {"Articles drop-down", Right + Enter, {Articles, 1}},
      {"Reviews drop-down", Right + Right + Enter, {Reviews, 1}},
      {"bar right", Right, {Articles, 0}},
      {"bar right twice", Right + Right, {Reviews, 0}},
      {"bar right to Quit", Times(3, Right), {Quit, 0}},
      {"bar wraps right", Times(4, Right), {Info, 0}},
      {"bar wraps left", Left, {Quit, 0}},
      {"bar left twice", Left + Left, {Reviews, 0}},
      {"down to the last item", Enter + Times(3, Down), {Info, 4}},
      {"down past the last item", Enter + Times(9, Down), {Info, 4}},
      {"up on item 1", Right + Enter + Up, {Articles, 1}},
      {"up from item 5", Right + Enter + Times(4, Down) + Up, {Articles, 4}},
      {"right from Articles 5", Right + Enter + Times(4, Down) + Right, {Reviews, 1}},
      {"left from Articles 7", Right + Enter + Times(6, Down) + Left, {Info, 1}},
      {"left from Info 3", Enter + Down + Down + Left, {Quit, 0}},
      {"right from Reviews 2", Left + Left + Enter + Down + Right, {Quit, 0}},
      {"left from Reviews 2", Left + Left + Enter + Down + Left, {Articles, 1}},
      {"esc from an item", Enter + Down + Down + Esc, {Info, 0}},
      {"esc then enter opens item 1", Right + Enter + Times(5, Down) + Esc + Enter, {Articles, 1}},
      {"up, down and esc on the bar", Right + Up + Down + Esc, {Articles, 0}},
      {"up, down and esc on Quit", Left + Up + Down + Esc, {Quit, 0}},
      {"letters and other extended keys on the bar", Right + "HKMP" + F1 + PgUp + PgDn + Home, {Articles, 0}},
      {"letters and other extended keys in a drop-down", Enter + Down + "HKMP" + F1 + PgDn + Home, {Info, 2}},
      {"quit's drop-down is none", Left + Down + Down, {Quit, 0}},
  };
  for (const Walk& walk : walks) {
    SCOPED_TRACE(walk.what);
    const console::ScriptedRun run = RunOn(image(), walk.keys);
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(Differences(MenuScreenOf(image(), walk.state, kModeSetBlank), run.display), "");
  }
}

// Entry numbers run on from menu to menu: with 4 items in Info and 7 in Articles, entry 9 is
// Articles 5 and entry 13 is Reviews 2.
TEST_P(MenuScreens, LeavingTheViewerRepaintsTheSameDropDownAndItemAndKeepsItsBottomRightCell) {
  // The menus never write row 24, column 79: it keeps the viewer's blank.
  const Walk walks[] = {
      {"Info 1, Esc", ToEntry(1) + Esc, {Info, 1}},
      {"Articles 5, Enter", ToEntry(9) + PgDn + Enter, {Articles, 5}},
      {"Reviews 2, Esc", ToEntry(13) + Esc, {Reviews, 2}},
      {"then Up", ToEntry(9) + Esc + Up, {Articles, 4}},
      {"then Left to Quit", ToEntry(2) + Esc + Left, {Quit, 0}},
      {"then Esc", ToEntry(12) + Esc + Esc, {Reviews, 0}},
  };
  for (const Walk& walk : walks) {
    SCOPED_TRACE(walk.what);
    const console::ScriptedRun run = RunOn(image(), walk.keys);
    EXPECT_EQ(Differences(MenuScreenOf(image(), walk.state, kViewerBlank), run.display), "");
  }
}

TEST_P(MenuScreens, EnterAgainAfterLeavingTheViewerOpensTheSameEntryAtItsTop) {
  // PgDn and Down scroll the text before Esc, so a scroll position kept from the first visit would
  // show here.
  const console::ScriptedRun run = RunOn(image(), ToEntry(6) + PgDn + Down + Esc + Enter);
  EXPECT_EQ(Differences(ViewerScreenOf(image(), 6, 0), run.display), "");
}

// The marker columns and highlight colours as the menus' table states them.
TEST_P(MenuScreens, TheHighlightedItemIsItsLabelInWhiteOnBlackUnderTwoMarkers) {
  // The two outer columns are those of the markers, and the label's cells lie between them: 7 and
  // 26 leave columns 8 to 25.
  struct Highlight {
    ReaderState state;
    int row, firstColumn, lastColumn, barColumn, barWidth;
  };
  const Highlight highlights[] = {
      {{Info, 1}, 14, 7, 26, 12, 10},
      {{Info, 4}, 20, 7, 26, 12, 10},
      {{Articles, 1}, 8, 25, 46, 31, 8},
      {{Articles, 7}, 20, 25, 46, 31, 8},
      {{Reviews, 1}, 17, 41, 61, 48, 7},
      {{Reviews, 2}, 19, 41, 61, 48, 7},
  };
  for (const Highlight& h : highlights) {
    SCOPED_TRACE(std::to_string(static_cast<int>(h.state.menu)) + "/" +
                 std::to_string(h.state.item));
    const console::ScriptedRun run = RunOn(image(), ToItem(h.state.menu, h.state.item));
    const console::Display& d = run.display;
    EXPECT_EQ(d.At(h.row, h.firstColumn), (console::Cell{0xFE, 0x0F}));
    EXPECT_EQ(d.At(h.row, h.lastColumn), (console::Cell{0xFE, 0x0F}));
    const std::uint8_t* label = image().Label(layout::EntryNumberOf(h.state.menu, h.state.item));
    // The label is laid from the first marker's own column, so the marker stands in place of byte
    // 0 and the comparison starts at byte 1.
    for (int c = h.firstColumn + 1; c < h.lastColumn; ++c)
      EXPECT_EQ(d.At(h.row, c), (console::Cell{label[c - h.firstColumn], 0x0F})) << "column " << c;
    for (int c = h.barColumn; c < h.barColumn + h.barWidth; ++c)
      EXPECT_EQ(d.At(23, c).attribute, 0x7F) << "bar column " << c;
    // The cells just outside the item must differ, or a highlight one column too wide would pass.
    EXPECT_NE(d.At(23, h.barColumn - 1).attribute, 0x7F);
    EXPECT_NE(d.At(23, h.barColumn + h.barWidth).attribute, 0x7F);
  }
}

// The painters on their own never touch the bottom-right cell, even when it
// holds something else: poison it and run every painter.
TEST_P(MenuScreens, NoPainterWritesTheBottomRightCell) {
  console::RunScripted(
      [this](console::Pc& pc) {
        const console::Cell poison{0x20, 0x5A};
        // A one-cell rectangle: clearing it writes a blank in the given attribute, which is the
        // poison cell itself.
        pc.ClearRectangle(24, 79, 24, 79, poison.attribute);
        PaintBackground(pc, image());
        PaintBar(pc, image());
        for (MenuId m : {Info, Articles, Reviews, Quit}) ShowBarItem(pc, image(), m);
        // Quit is left out because it has a place on the bar but no drop-down.
        for (MenuId m : {Info, Articles, Reviews}) {
          PaintDropDown(pc, image(), m);
          for (int item = 1; item <= layout::Menu(m).itemCount; ++item)
            ShowItem(pc, image(), m, item);
        }
        EXPECT_EQ(pc.display().At(24, 79), poison);
        // The cell to the left must be painted, which shows that the bar stops one cell short.
        // Index 158 is 80 + 78: column 78 of the picture's second row, which lands on row 24.
        EXPECT_EQ(pc.display().At(24, 78), image().barPicture[158]);
      },
      "");
}

TEST_P(MenuScreens, AnEntrysSelectionHasItsTitleCreditAndText) {
  for (int entry = 1; entry <= kEntryCount; ++entry) {
    const Selection selection = SelectionOf(image(), entry);
    EXPECT_EQ(selection.entry, entry);
    EXPECT_EQ(selection.title, image().titles[entry - 1].data());
    // Both the entries and their credits are numbered from 1, hence the two subtractions.
    EXPECT_EQ(selection.creditText, image().credits[layout::Entry(entry).credit - 1].data());
    // Compared by address: the selection must point at the entry's text inside the image, not at
    // equal text elsewhere.
    EXPECT_EQ(selection.text, &image().entryTexts[image().textOffsets[entry - 1]]);
  }
}

// Runs each test above once for each image; the image's name ends the test's name, so a failure
// tells which issue it came from.
INSTANTIATE_TEST_SUITE_P(Issues, MenuScreens, ::testing::ValuesIn(IssueImages()), ImageName);

}  // namespace
}  // namespace reader::testing
