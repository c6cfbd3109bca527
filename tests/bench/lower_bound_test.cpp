/*
 * Checks the benchmark's byte counts for getting a terminal from one frame to the next. The tests
 * build displays, turn them with Show into what a colour mode can show, and compare a bound with a
 * count worked out by hand. The bounds allow more in turn: plain glyph bytes, then scrolling, then
 * erasing, repeating and reusing rows, and last the text floor with pen changes added. A null
 * earlier frame means that the terminal's contents are unknown. The pair tests share no state, but
 * the colour floor carries its pen from step to step.
 */
#include "bench/lower_bound.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>

namespace {

using bench::ColourMode;
using bench::LowerBoundBytes;
using bench::Show;
using console::Display;

// A display of blank cells with the default palette. The palette has to be set, because the
// colours that Show compares depend on the DAC as well as on the attributes.
std::unique_ptr<Display> Blank() {
  auto display = std::make_unique<Display>();
  display->dac = console::DefaultDac();
  return display;
}

// A change made to a blank display and the UTF-8 bytes of the cells that then look different. The
// display handed to the change is a fresh one for each colour mode.
struct Case {
  const char* name;
  std::function<void(Display&)> change;
  std::uint64_t bytes;  // in every colour mode unless noted
};

// Only glyph bytes count, with no cursor moves or colour changes: a cell in the last corner costs
// no more than one at the start. In "two cells" the 'x' takes 1 byte and B0h, U+2591, takes 3. A
// space on a new background is visible and costs the 1 byte of the space.
const Case kCases[] = {
    {"nothing", [](Display&) {}, 0},
    {"one 'A'", [](Display& d) { d.At(0, 0).character = 'A'; }, 1},
    {"a full block", [](Display& d) { d.At(12, 40).character = 0xDB; }, 3},  // U+2588
    {"a c-cedilla", [](Display& d) { d.At(24, 79).character = 0x80; }, 2},   // U+00C7
    {"two cells", [](Display& d) { d.At(1, 1).character = 'x'; d.At(20, 2).character = 0xB0; }, 4},
    {"00h shows as the blank it replaces", [](Display& d) { d.At(5, 5).character = 0x00; }, 0},
    {"a blank's foreground cannot be seen", [](Display& d) { d.At(5, 5).attribute = 0x0F; }, 0},
    {"a blank's new background is a changed blank", [](Display& d) { d.At(5, 5).attribute = 0x17; }, 1},
    {"the cursor is not a cell", [](Display& d) { d.cursorRow = 10; d.cursorColumn = 10; }, 0},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }
class LowerBound : public testing::TestWithParam<Case> {};

// The cases change glyphs, attributes or the cursor but not the palette, and each expected count
// must hold in all three modes.
TEST_P(LowerBound, CountsTheUtf8BytesOfChangedCells) {
  for (ColourMode mode : {ColourMode::TrueColour, ColourMode::Palette256, ColourMode::Ansi16}) {
    auto before = Blank();
    auto after = Blank();
    GetParam().change(*after);
    // Both frames use the same mode, so that a difference comes from the change and not from the
    // way colours are reduced.
    const auto a = Show(*before, mode), b = Show(*after, mode);
    EXPECT_EQ(LowerBoundBytes(&a, b), GetParam().bytes) << bench::ModeName(mode);
  }
}

INSTANTIATE_TEST_SUITE_P(FramePairs, LowerBound, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                           // googletest allows only letters and digits here, so "one 'A'" becomes
                           // "oneA". Two cases whose names differ only in spaces or punctuation
                           // would end up with the same name, which googletest rejects. The cast
                           // matters because isalnum is undefined for negative char values.
                           std::string name;
                           for (const char* c = info.param.name; *c; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

// With nothing known about the terminal, blanks count too: one byte for each cell but the first,
// and three for the full block.
TEST(LowerBoundFirstFrame, CountsEveryCellWhenTheTerminalIsUnknown) {
  auto display = Blank();
  display->At(0, 0).character = 0xDB;
  const auto frame = Show(*display, ColourMode::Palette256);
  EXPECT_EQ(LowerBoundBytes(nullptr, frame), std::uint64_t{console::kCellCount - 1 + 3});
}

// A colour change counts only where the mode can show it: a DAC step too
// small for the 256-colour palette changes nothing there, but does in 24-bit.
TEST(LowerBoundColours, DependOnWhatTheModeCanShow) {
  auto before = Blank();
  before->At(0, 0) = {'A', 0x07};
  auto after = Blank();
  after->At(0, 0) = {'A', 0x07};
  after->dac[7].red -= 1;  // light grey, one DAC step darker in red
  const auto true0 = Show(*before, ColourMode::TrueColour), true1 = Show(*after, ColourMode::TrueColour);
  const auto p0 = Show(*before, ColourMode::Palette256), p1 = Show(*after, ColourMode::Palette256);
  // In 24-bit the 'A' changed; the blanks in 07h show no foreground.
  EXPECT_EQ(LowerBoundBytes(&true0, true1), 1u);
  EXPECT_EQ(LowerBoundBytes(&p0, p1), 0u);
}

// No cell or attribute changes, only entry 0 of the palette. Since each blank shows its
// background, the whole screen counts at one byte a cell.
TEST(LowerBoundColours, ABackgroundChangeRedrawsEveryCellOfIt) {
  auto before = Blank();
  auto after = Blank();
  after->dac[0] = {0, 0, 20};  // black, which every cell's background is, turns dark blue
  const auto a = Show(*before, ColourMode::TrueColour), b = Show(*after, ColourMode::TrueColour);
  EXPECT_EQ(LowerBoundBytes(&a, b), std::uint64_t{console::kCellCount});
}

}  // namespace

namespace {

// A window of text moved up by one line: without scrolling every moved
// cell counts; with it, the new bottom line and the scroll's 15 bytes.
TEST(LowerBoundWithScroll, AMovedWindowCostsItsNewLine) {
  auto before = Blank();
  // Each row is the one above shifted by 7 letters. As 7 is not a multiple of 26, neighbouring
  // rows differ in every column, and moving the text by a row changes each cell of it.
  for (int row = 2; row < 20; ++row)
    for (int column = 0; column < console::kColumns; ++column)
      before->At(row, column).character = static_cast<std::uint8_t>('a' + (row * 7 + column) % 26);
  auto after = Blank();
  after->cells = before->cells;
  // Copies from before and not from after, so the order of the rows does not matter. Row 19 has no
  // source inside the window and gets new text.
  for (int row = 2; row < 19; ++row)
    for (int column = 0; column < console::kColumns; ++column) after->At(row, column) = before->At(row + 1, column);
  for (int column = 0; column < console::kColumns; ++column) after->At(19, column).character = 'Z';
  const auto a = Show(*before, ColourMode::Palette256), b = Show(*after, ColourMode::Palette256);
  EXPECT_EQ(bench::LowerBoundWithScrollBytes(&a, b), 15u + console::kColumns);
  // All 18 rows of the window change, which is 1440 bytes without scrolling, against 95 with it.
  EXPECT_GT(LowerBoundBytes(&a, b), 15u * console::kColumns);
  // A frame compared with itself costs nothing, so the scroll's bytes are charged only when a
  // scroll is used.
  EXPECT_EQ(bench::LowerBoundWithScrollBytes(&a, a), 0u);
}

}  // namespace

namespace {

using bench::TextFloorBytes;

// A change to the text screen and its floor. The expected counts match the lengths of terminal
// sequences: ten equal glyphs are one glyph and ESC [ 9 b, 30 blanks inside a row are ESC [ 30 X,
// and blanks up to the row's end are ESC [ K.
struct FloorCase {
  const char* name;
  std::function<void(Display&)> change;
  std::uint64_t bytes;
};

// Each from the same screen (a few rows of text) to the screen changed.
const FloorCase kFloorCases[] = {
    {"nothing", [](Display&) {}, 0},
    {"one glyph", [](Display& d) { d.At(3, 3).character = 'Q'; }, 1},
    {"a run of one glyph repeats", [](Display& d) { for (int c = 0; c < 10; ++c) d.At(20, c).character = 'x'; }, 1 + 4},
    {"changed blanks are erased", [](Display& d) { for (int c = 10; c < 40; ++c) d.At(0, c).character = ' '; }, 5},
    {"blanks up to the row's end", [](Display& d) { for (int c = 10; c < 80; ++c) d.At(1, c).character = ' '; }, 3},
    {"rows moved up come back for free",
     [](Display& d) {
       // Going down the rows, each one is read before it is overwritten. Row 3 stays, so every row
       // of the result was already on the screen before and costs nothing.
       for (int r = 0; r < 3; ++r)
         for (int c = 0; c < console::kColumns; ++c) d.At(r, c) = d.At(r + 1, c);
     },
     0},
};

// Four rows of letters without a blank, each shifted by 7 from the one above, so a moved row
// really differs from the row it replaces.
std::unique_ptr<Display> Text() {
  auto display = Blank();
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < console::kColumns; ++c) display->At(r, c).character = static_cast<std::uint8_t>('a' + (r * 7 + c) % 26);
  return display;
}

class TextFloor : public testing::TestWithParam<FloorCase> {};

TEST_P(TextFloor, AllowsEraseRepeatAndAnyRowFromBefore) {
  auto before = Text();
  auto after = Text();
  GetParam().change(*after);
  const auto a = Show(*before, ColourMode::Palette256), b = Show(*after, ColourMode::Palette256);
  EXPECT_EQ(TextFloorBytes(&a, b), GetParam().bytes);
  // The floor allows more shortcuts than the scroll bound, so it must not come out above it.
  EXPECT_LE(TextFloorBytes(&a, b), bench::LowerBoundWithScrollBytes(&a, b));
}

INSTANTIATE_TEST_SUITE_P(FramePairs, TextFloor, testing::ValuesIn(kFloorCases),
                         [](const testing::TestParamInfo<FloorCase>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

// The 21 blank rows cost nothing once the screen is cleared, which gives 324 bytes.
TEST(TextFloorFirstFrame, ClearsTheScreenAndDrawsWhatIsNotBlank) {
  auto display = Text();
  const auto frame = Show(*display, ColourMode::Palette256);
  // ESC [ 2 J, then four rows of 80 letters.
  EXPECT_EQ(TextFloorBytes(nullptr, frame), 4u + 4u * console::kColumns);
}

// The floor with colour, frame after frame in 16 colours: each step
// changes the display, then the frame's bytes are its text floor and the
// least SGR that drawing its cells left to right takes, the pen going on.
struct ColourStep {
  // The text is shown when a step fails and spells out the sequences behind the count. Each change
  // is made on top of the steps before it.
  const char* what;
  std::function<void(Display&)> change;
  std::uint64_t bytes;
};

TEST(ColourFloor, CountsTheLeastPenChangesLeftToRight) {
  const ColourStep steps[] = {
      {"a blank screen: ESC [ 2 J, nothing drawn", [](Display&) {}, 4},
      {"'A' grey on black, the pen unknown: ESC [ 40;37;25 m and the glyph",
       [](Display& d) { d.At(0, 0) = {'A', 0x07}; }, 12},
      {"'B' beside it in the same pen: the glyph", [](Display& d) { d.At(0, 1) = {'B', 0x07}; }, 1},
      {"'C' in yellow: ESC [ 93 m and the glyph", [](Display& d) { d.At(0, 2) = {'C', 0x0E}; }, 6},
      {"a blank on blue alone on its row: a line scrolled in, free", [](Display& d) { d.At(1, 0) = {' ', 0x17}; },
       0},
      {"'D' grey on blue beside it: ESC [ 44;37 m and the glyph", [](Display& d) { d.At(1, 1) = {'D', 0x17}; }, 9},
      {"two cells whose backgrounds differ, grey on both: ESC [ 40 m, ESC [ 44 m",
       [](Display& d) {
         // The pen arrives as grey on blue from 'D'. 'E' therefore needs the black background and
         // 'F' the blue one again, while grey carries over: two changes of 5 bytes and two glyphs
         // make 12.
         d.At(2, 0) = {'E', 0x07};
         d.At(2, 1) = {'F', 0x17};
       },
       2 + 5 + 5},
  };
  auto display = Blank();
  for (Display& d = *display; auto& cell : d.cells) cell = {' ', 0x07};
  // One object serves all the steps because it remembers the pen between frames. Moving or
  // removing a step changes the counts of those after it.
  bench::ColourFloor floor(ColourMode::Ansi16);
  bench::ShownFrame last{};
  bool first = true;
  for (const ColourStep& step : steps) {
    step.change(*display);
    const bench::ShownFrame frame = Show(*display, ColourMode::Ansi16);
    EXPECT_EQ(floor.FrameBytes(first ? nullptr : &last, frame), step.bytes) << step.what;
    // Must come after the call above, which still needs the earlier frame for the comparison.
    last = frame;
    first = false;
  }
}

}  // namespace
