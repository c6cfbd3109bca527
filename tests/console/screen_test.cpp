// The video service on the emulated display: writes, wrap and clipping,
// rectangles, scrolling, the cursor and the mode set.
#include <gtest/gtest.h>

#include "machine.h"

namespace console_test {
namespace {

using console::Cell;
using console::kColumns;
using console::kRows;

// "abc" fills columns 77 to 79, and "d" and "e" go on at row 4, columns 0 and 1. The untouched
// blank at column 2 shows that the write ends there.
TEST(Screen, StringWrapsAfterColumn79ToColumn0OfTheNextRow) {
  Machine m;
  m.Write(3, 77, "abcde", 0x1E);
  EXPECT_EQ(RowText(m.display(), 3, 77, 3), "abc");
  EXPECT_EQ(RowText(m.display(), 4, 0, 3), "de ");
  EXPECT_EQ(m.display().At(4, 1), (Cell{'e', 0x1E}));
  EXPECT_EQ(m.display().At(4, 2), (Cell{' ', 0x07}));
}

TEST(Screen, CellsKeepTheirOwnAttributesAndWrapLikeStrings) {
  Machine m;
  const Cell cells[] = {{'x', 0x4F}, {'y', 0x9A}, {'z', 0x70}};
  m.pc.WriteCells(0, 79, cells, 3);
  EXPECT_EQ(m.display().At(0, 79), cells[0]);
  EXPECT_EQ(m.display().At(1, 0), cells[1]);
  EXPECT_EQ(m.display().At(1, 1), cells[2]);
}

struct ClipCase {
  const char* name;
  int row, column, count;
  int written;  // cells that change
};

// GoogleTest finds this overload by its name and prints the case's name in a failure instead of
// the struct's raw bytes.
void PrintTo(const ClipCase& c, std::ostream* out) { *out << c.name; }

class ClippedWrites : public ::testing::TestWithParam<ClipCase> {};

// Whatever a caller passes, a write touches only cells on the screen.
TEST_P(ClippedWrites, TouchOnlyTheScreen) {
  const ClipCase& c = GetParam();
  Machine m;
  // As long as the largest count in the cases; a case with a larger count needs a longer text, or
  // the lookup below could run past its end.
  const std::string text = "0123456789abcdefghij";
  const console::Display before = m.display();
  m.pc.WriteString(c.row, c.column, Bytes(text), c.count, 0x2F);
  int changed = 0;
  for (int i = 0; i < console::kCellCount; ++i) {
    const Cell& cell = m.display().cells[static_cast<std::size_t>(i)];
    // Fresh cells have attribute 0x07, so a cell written with 0x2F differs from its copy whatever
    // its character, and counting differences counts writes.
    if (cell == before.cells[static_cast<std::size_t>(i)]) continue;
    ++changed;
    // The character that a run through screen memory puts here.
    const std::int64_t offset = i - (static_cast<std::int64_t>(c.row) * kColumns + c.column);
    // The offset needs 64 bits: (1 << 29) * 80 is a multiple of 2^32, so a product wrapped to 32
    // bits would be 0 and a stray write at cell 0 would look in place.
    ASSERT_TRUE(offset >= 0 && offset < c.count) << c.name << " wrote cell " << i;
    ASSERT_EQ(cell, (Cell{static_cast<std::uint8_t>(text[static_cast<std::size_t>(offset)]), 0x2F})) << c.name;
  }
  EXPECT_EQ(changed, c.written) << c.name;
}

// Characters before the screen are dropped, not moved: row -1, column 78 is position -80 + 78 =
// -2, so "0" and "1" are lost and "2" to "5" fill cells 0 to 3, four changes.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClippedWrites,
    ::testing::Values(ClipCase{"EndsAtTheLastCell", 24, 75, 20, 5},
                      ClipCase{"StartsPastTheScreen", 25, 0, 10, 0},
                      ClipCase{"StartsBeforeTheScreen", -1, 78, 6, 4},
                      ClipCase{"NegativeCount", 5, 5, -3, 0},
                      ClipCase{"HugeRow", 1 << 29, 0, 5, 0},
                      ClipCase{"HugeNegativeRow", -(1 << 29), 0, 5, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Screen, ClearRectangleBlanksExactlyTheRectangleWithItsEdges) {
  Machine m;
  m.FillRowsWithLetters();
  m.pc.ClearRectangle(2, 3, 5, 10, 0x1F);
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      // Both corners belong to the rectangle: rows 2 to 5 and columns 3 to 10.
      const bool inside = row >= 2 && row <= 5 && column >= 3 && column <= 10;
      const Cell want = inside ? Cell{' ', 0x1F} : Cell{static_cast<std::uint8_t>('A' + row), 0x07};
      ASSERT_EQ(m.display().At(row, column), want) << row << "," << column;
    }
  }
}

TEST(Screen, ScrollUpMovesRowsInsideTheRectangleAndBlanksTheNewOnes) {
  Machine m;
  m.FillRowsWithLetters();
  m.pc.ScrollUp(2, 1, 10, 5, 20, 0x2A);
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      Cell want{static_cast<std::uint8_t>('A' + row), 0x07};
      if (row >= 1 && row <= 5 && column >= 10 && column <= 20) {
        // Two lines up in rows 1 to 5: row 1 takes row 3's "D", row 3 takes row 5's "F", and rows
        // 4 and 5 are blanked with the attribute passed in.
        want = row <= 3 ? Cell{static_cast<std::uint8_t>('A' + row + 2), 0x07} : Cell{' ', 0x2A};
      }
      ASSERT_EQ(m.display().At(row, column), want) << row << "," << column;
    }
  }
}

TEST(Screen, WritesLeaveTheCursorAndCharAtCursorWritesUnderIt) {
  Machine m;
  m.pc.SetCursorPosition(7, 12);
  m.Write(0, 0, "text");
  m.pc.ClearRectangle(0, 0, 1, 1, 0x70);
  m.pc.WriteCharAtCursor('Q', 0x4E);
  EXPECT_EQ(m.display().At(7, 12), (Cell{'Q', 0x4E}));
  // The character goes under the cursor without moving it on, unlike teletype output.
  EXPECT_EQ(m.display().At(7, 13), (Cell{' ', 0x07}));
  EXPECT_EQ(m.display().cursorRow, 7);
  EXPECT_EQ(m.display().cursorColumn, 12);
}

TEST(Screen, CursorShapeWordAndHiddenBit) {
  Machine m;
  // The two shapes differ only in bit 0x20 of the first byte, which becomes the high byte of the
  // shape word.
  m.pc.SetCursorShape(0x26, 0x07);
  EXPECT_EQ(m.display().cursorShape, 0x2607);
  EXPECT_TRUE(console::CursorHidden(m.display().cursorShape));
  m.pc.SetCursorShape(0x06, 0x07);
  EXPECT_FALSE(console::CursorHidden(m.display().cursorShape));
}

TEST(Screen, SetTextModeResetsCellsCursorShapePaletteBlinkAndDacPorts) {
  Machine m;
  m.FillRowsWithLetters(0xCF);
  m.pc.SetCursorPosition(20, 70);
  m.pc.SetCursorShape(0x20, 0x00);
  // Leaves both DAC sequences half done, a write inside entry 9 and a read inside entry 40, so
  // that a reset which forgets either one shows below.
  m.pc.WritePort(0x3C8, 9);
  m.pc.WritePort(0x3C9, 1);  // red only: the next write would be green
  m.pc.WritePort(0x3C7, 40);
  m.pc.ReadPort(0x3C9);
  m.pc.SetTextMode();
  for (const Cell& cell : m.display().cells) ASSERT_EQ(cell, (Cell{' ', 0x07}));
  EXPECT_EQ(m.display().cursorRow, 0);
  EXPECT_EQ(m.display().cursorColumn, 0);
  EXPECT_EQ(m.display().cursorShape, 0x0607);
  EXPECT_TRUE(m.display().blinkEnabled);
  EXPECT_EQ(m.display().dac, console::DefaultDac());
  // The port state starts over: entry 0 from its red, reads from entry 0.
  m.pc.WritePort(0x3C9, 11);
  m.pc.WritePort(0x3C9, 12);
  m.pc.WritePort(0x3C9, 13);
  EXPECT_EQ(m.display().dac[0], (console::DacColour{11, 12, 13}));
  // Had the half-written entry survived the mode set, the 11 would have become its green.
  EXPECT_EQ(m.display().dac[9], console::DefaultDac()[9]);
  EXPECT_EQ(m.pc.ReadPort(0x3C9), 11);
}

TEST(Screen, AFreshMachineIsInTextMode) {
  Machine m;
  for (const Cell& cell : m.display().cells) ASSERT_EQ(cell, (Cell{' ', 0x07}));
  EXPECT_EQ(m.display().dac, console::DefaultDac());
  EXPECT_EQ(m.display().cursorShape, 0x0607);
}

}  // namespace
}  // namespace console_test
