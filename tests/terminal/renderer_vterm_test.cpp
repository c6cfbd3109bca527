// What the renderer writes, fed into a real terminal emulator (libvterm):
// every cell the emulator then shows must have the glyph and colours of the
// emulated display, after random screens and random changes, in each
// colour mode.
#include "terminal/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "console/cp437.h"
#include "terminal/outbox.h"
#include "vterm_terminal.h"

namespace console::terminal {
namespace {

using test_support::ColourFits;
using test_support::kVgaInAnsiOrder;
using Emulator = test_support::VtermTerminal;

// The default text colours in the DAC (6-bit), enough for these tests.
Display FreshDisplay() {
  Display display;
  for (int n = 0; n < 16; ++n) {
    const Rgb rgb = kVgaInAnsiOrder[PcToAnsi(n)];  // PC colour n is ANSI colour PcToAnsi(n)
    display.dac[kTextColourDacIndex[n]] = {static_cast<std::uint8_t>(rgb.red / 4),
                                           static_cast<std::uint8_t>(rgb.green / 4),
                                           static_cast<std::uint8_t>(rgb.blue / 4)};
  }
  return display;
}

// Checks every cell of the emulator against the display; returns the
// number of mismatches (and reports the first few).
int CompareScreen(const Emulator& emulator, const Display& display, ColourMode mode) {
  int mismatches = 0;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const Cell cell = display.At(row, column);
      const CellLook look = Look(display, cell);
      const VTermScreenCell shown = emulator.CellAt(row, column);
      const char32_t wantedGlyph = kCp437ToUnicode[cell.character];
      const char32_t shownGlyph = shown.chars[0] == 0 ? U' ' : shown.chars[0];
      const bool blank = wantedGlyph == U' ';
      const std::optional<Rgb> foreground = emulator.ColourOf(shown.fg);
      const std::optional<Rgb> background = emulator.ColourOf(shown.bg);
      std::string problem;
      if (shownGlyph != wantedGlyph) problem += " glyph";
      if (!background || !ColourFits(mode, look.background, *background)) problem += " background";
      if (!blank && (!foreground || !ColourFits(mode, look.foreground, *foreground))) problem += " foreground";
      if (!blank && static_cast<bool>(shown.attrs.blink) != look.blink) problem += " blink";
      if (!problem.empty() && ++mismatches <= 5)
        ADD_FAILURE() << "cell " << row << "," << column << ":" << problem << " (character "
                      << int(cell.character) << ", attribute " << int(cell.attribute) << ")";
    }
  }
  return mismatches;
}

void CompareCursor(const Emulator& emulator, const Display& display) {
  const bool visible = !CursorHidden(display.cursorShape);
  EXPECT_EQ(emulator.cursorVisible, visible);
  if (!visible) return;
  EXPECT_EQ(emulator.Cursor().row, display.cursorRow);
  EXPECT_EQ(emulator.Cursor().col, display.cursorColumn);
  const int start = display.cursorShape >> 8 & 0x1F, end = display.cursorShape & 0x1F;
  EXPECT_EQ(emulator.cursorShape, start >= 5 && start <= end ? VTERM_PROP_CURSORSHAPE_UNDERLINE
                                                             : VTERM_PROP_CURSORSHAPE_BLOCK);
}

// Random edits of the kinds programs make: rectangles in one attribute,
// runs of text, single cells, the DAC, the blink bit, the cursor.
class Changes {
 public:
  explicit Changes(unsigned seed) : random_(seed) {}

  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  void RandomScreen(Display& display) {
    for (Cell& cell : display.cells)
      cell = {static_cast<std::uint8_t>(Pick(0, 255)), static_cast<Attribute>(Pick(0, 255))};
  }

  void Apply(Display& display) {
    switch (Pick(0, 8)) {
      case 0: {  // a rectangle of blanks, as a window clear
        int top = Pick(0, 24), left = Pick(0, 79);
        int bottom = Pick(top, 24), right = Pick(left, 79);
        auto attribute = static_cast<Attribute>(Pick(0, 255));
        for (int r = top; r <= bottom; ++r)
          for (int c = left; c <= right; ++c) display.At(r, c) = {0x20, attribute};
        break;
      }
      case 1:
      case 2: {  // a run of text in one attribute, wrapping
        int start = Pick(0, kCellCount - 1), length = Pick(1, 120);
        auto attribute = static_cast<Attribute>(Pick(0, 255));
        for (int i = start; i < std::min(kCellCount, start + length); ++i)
          display.cells[i] = {static_cast<std::uint8_t>(Pick(0x20, 0xFF)), attribute};
        break;
      }
      case 3: {  // scattered single cells
        for (int n = Pick(1, 30); n > 0; --n)
          display.cells[Pick(0, kCellCount - 1)] = {static_cast<std::uint8_t>(Pick(0, 255)),
                                                    static_cast<Attribute>(Pick(0, 255))};
        break;
      }
      case 4: {  // a palette change of a text colour (or another entry)
        int entry = Pick(0, 1) ? kTextColourDacIndex[Pick(0, 15)] : Pick(0, 255);
        display.dac[entry] = {static_cast<std::uint8_t>(Pick(0, 63)),
                              static_cast<std::uint8_t>(Pick(0, 63)),
                              static_cast<std::uint8_t>(Pick(0, 63))};
        break;
      }
      case 5: display.blinkEnabled = !display.blinkEnabled; break;
      case 6: {
        display.cursorRow = Pick(0, 24);
        display.cursorColumn = Pick(0, 79);
        const std::uint16_t shapes[] = {0x0607, 0x2000, 0x2607, 0x0007, 0x0407, 0x0507};
        display.cursorShape = shapes[Pick(0, 5)];
        break;
      }
      case 7: break;  // nothing changes this frame
      case 8: {  // a run of one character, as a frame's edge or a bar
        int start = Pick(0, kCellCount - 1), length = Pick(2, 90);
        const Cell cell{static_cast<std::uint8_t>(Pick(0, 1) ? 0xC4 : Pick(0x20, 0xFF)),
                        static_cast<Attribute>(Pick(0, 255))};
        for (int i = start; i < std::min(kCellCount, start + length); ++i) display.cells[i] = cell;
        break;
      }
    }
  }

  // A band of whole rows moved up or down, as a text window scrolls; the
  // rows that come in are blanks in one attribute or new text.
  void Scroll(Display& display) {
    const int top = Pick(0, kRows - 2), bottom = Pick(top + 1, kRows - 1);
    const int count = Pick(1, std::min(bottom - top, Pick(0, 3) == 0 ? kRows - 1 : 3));
    const int lines = Pick(0, 1) ? count : -count;
    const Display before = display;
    const bool blanks = Pick(0, 1) == 0;
    const auto attribute = static_cast<Attribute>(Pick(0, 255));
    for (int row = top; row <= bottom; ++row) {
      const int from = row + lines;
      for (int column = 0; column < kColumns; ++column) {
        Cell& cell = display.At(row, column);
        if (from >= top && from <= bottom) cell = before.At(from, column);
        else if (blanks) cell = {0x20, attribute};
        else cell = {static_cast<std::uint8_t>(Pick(0, 255)), static_cast<Attribute>(Pick(0, 255))};
      }
    }
  }

 private:
  std::mt19937 random_;
};

const char* ModeName(ColourMode mode) {
  switch (mode) {
    case ColourMode::TrueColour: return "TrueColour";
    case ColourMode::Palette256: return "Palette256";
    case ColourMode::Ansi16: return "Ansi16";
  }
  return "Unknown";
}

}  // namespace

// In the colour mode's own namespace, where the test framework looks for it.
static void PrintTo(ColourMode mode, std::ostream* out) { *out << ModeName(mode); }

namespace {

class RendererInEmulator : public testing::TestWithParam<ColourMode> {};

TEST_P(RendererInEmulator, ShowsRandomScreensAndChangesCellForCell) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    Emulator emulator;
    Renderer renderer(emulator, GetParam());
    renderer.SetRepeat(seed % 3 == 0 ? Repeat::None : seed % 3 == 1 ? Repeat::Ascii : Repeat::Any);  // REP or not
    Changes changes(seed);
    Display display = FreshDisplay();
    changes.RandomScreen(display);
    renderer.Frame(display);
    ASSERT_EQ(CompareScreen(emulator, display, GetParam()), 0) << "seed " << seed;
    for (int step = 0; step < 60; ++step) {
      for (int n = changes.Pick(1, 3); n > 0; --n) changes.Apply(display);
      renderer.Frame(display);
      ASSERT_EQ(CompareScreen(emulator, display, GetParam()), 0) << "seed " << seed << " step " << step;
      CompareCursor(emulator, display);
    }
  }
}

TEST_P(RendererInEmulator, ShowsScrolledBandsCellForCell) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    Emulator emulator;
    Renderer renderer(emulator, GetParam());
    renderer.SetRepeat(seed % 3 == 0 ? Repeat::None : seed % 3 == 1 ? Repeat::Ascii : Repeat::Any);
    Changes changes(seed + 100);
    Display display = FreshDisplay();
    changes.RandomScreen(display);
    renderer.Frame(display);
    int scrolledFrames = 0;
    for (int step = 0; step < 40; ++step) {
      changes.Scroll(display);
      if (changes.Pick(0, 2) == 0) changes.Apply(display);  // and some cells change too
      renderer.Frame(display);
      if (emulator.last.find("r\x1b[") != std::string::npos) ++scrolledFrames;
      ASSERT_EQ(CompareScreen(emulator, display, GetParam()), 0) << "seed " << seed << " step " << step;
      CompareCursor(emulator, display);
    }
    EXPECT_GT(scrolledFrames, 20) << "seed " << seed;  // the scroll path itself was under test
  }
}

TEST_P(RendererInEmulator, RedrawsEverythingAfterInvalidate) {
  Emulator emulator;
  Renderer renderer(emulator, GetParam());
  Changes changes(99);
  Display display = FreshDisplay();
  changes.RandomScreen(display);
  renderer.Frame(display);
  // Someone else scribbles over the terminal (a shell while suspended).
  emulator.Feed("\x1b[0m\x1b[H\x1b[2Jhello\x1b[5;5H\x1b[41mthere\x1b[?25l");
  renderer.Invalidate();
  renderer.Frame(display);
  EXPECT_EQ(CompareScreen(emulator, display, GetParam()), 0);
  CompareCursor(emulator, display);
}

TEST_P(RendererInEmulator, SendsOneWritePerFrameAndNothingWithoutAChange) {
  Emulator emulator;
  Renderer renderer(emulator, GetParam());
  Display display = FreshDisplay();
  renderer.Frame(display);
  EXPECT_EQ(emulator.writes, 1);
  EXPECT_EQ(emulator.last.substr(0, 8), "\x1b[?2026h");
  EXPECT_EQ(emulator.last.substr(emulator.last.size() - 8), "\x1b[?2026l");
  renderer.Frame(display);
  EXPECT_EQ(emulator.writes, 1);
  display.dac[63] = display.dac[63];  // the same colour again is no change
  renderer.Frame(display);
  EXPECT_EQ(emulator.writes, 1);
  display.At(3, 3).attribute = 0x05;  // a blank's foreground does not show
  renderer.Frame(display);
  EXPECT_EQ(emulator.writes, 1);
  display.At(3, 3).character = 'x';
  renderer.Frame(display);
  EXPECT_EQ(emulator.writes, 2);
  EXPECT_EQ(CompareScreen(emulator, display, GetParam()), 0);
}

// A terminal that takes only part of some frames: the rest waits in an
// outbox, whose rows not yet begun are cut when the next frame is due.
// The rows that got through, the row on its way, the scrolls, and the
// rows cut (still showing what they showed) must all be what the renderer
// then counts on: every frame that gets through whole shows the display.
// What was written after a frame (a beep) is never cut with it.
TEST_P(RendererInEmulator, AFrameCutShortAnywhereLeavesTheNextWholeFrameRight) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    Emulator emulator;
    auto outbox = std::make_unique<Outbox>();
    Renderer renderer(*outbox, GetParam());
    Changes changes(seed + 200);
    Display display = FreshDisplay();
    changes.RandomScreen(display);
    int cuts = 0, beeps = 0;
    std::string pending, delivered;  // libvterm takes a character split across two writes for two broken ones
    auto deliver = [&](std::size_t count) {
      pending.append(outbox->data(), count);
      delivered.append(outbox->data(), count);
      outbox->Sent(count);
      std::size_t whole = pending.size();
      while (whole > 0 && (static_cast<unsigned char>(pending[whole - 1]) & 0xC0) == 0x80) --whole;
      if (whole > 0 && static_cast<unsigned char>(pending[whole - 1]) >= 0xC0) --whole;  // its lead byte
      else whole = pending.size();
      emulator.Feed({pending.data(), whole});
      pending.erase(0, whole);
    };
    for (int step = 0; step < 100; ++step) {
      if (changes.Pick(0, 1) == 0) changes.Scroll(display);
      else for (int n = changes.Pick(1, 3); n > 0; --n) changes.Apply(display);
      renderer.Frame(display);
      if (changes.Pick(0, 3) == 0) beeps += outbox->Add("\a", 1) == 1;
      if (changes.Pick(0, 1) == 0 && !outbox->Empty()) {
        deliver(static_cast<std::size_t>(changes.Pick(0, static_cast<int>(outbox->size()) - 1)));
        if (outbox->CutStaleRows(renderer)) ++cuts;
        deliver(outbox->size());  // the row on its way, and the frame's end
        continue;
      }
      deliver(outbox->size());
      ASSERT_EQ(CompareScreen(emulator, display, GetParam()), 0) << "seed " << seed << " step " << step;
      CompareCursor(emulator, display);
    }
    EXPECT_GT(cuts, 10) << "seed " << seed;  // the cut itself was under test
    EXPECT_EQ(std::count(delivered.begin(), delivered.end(), '\a'), beeps) << "seed " << seed;
  }
}

INSTANTIATE_TEST_SUITE_P(AllColourModes, RendererInEmulator,
                         testing::Values(ColourMode::TrueColour, ColourMode::Palette256,
                                         ColourMode::Ansi16),
                         [](const testing::TestParamInfo<ColourMode>& info) { return ModeName(info.param); });

// The costs that matter for speed, shown as bytes.
class RendererBytes : public testing::Test {
 protected:
  std::string FrameAfter(void (*change)(Display&)) {
    renderer.Frame(display);
    change(display);
    renderer.Frame(display);
    std::string body = emulator.last;
    return body.substr(8, body.size() - 16);  // without the synchronized-output brackets
  }
  Emulator emulator;
  Renderer renderer{emulator, ColourMode::TrueColour};
  Display display = FreshDisplay();
};

TEST_F(RendererBytes, TextInTheCurrentColourNeedsNoColourSequence) {
  display.cursorShape = 0x2000;
  display.At(0, 0).character = 'z';  // the first frame leaves the pen in 07h
  std::string body = FrameAfter([](Display& d) {
    for (int c = 10; c < 15; ++c) d.At(5, c).character = 'a';
  });
  EXPECT_EQ(body, "\x1b[6;11Haaaaa");
}

TEST_F(RendererBytes, AColourChangeSendsOnlyWhatChanged) {
  display.cursorShape = 0x2000;
  std::string body = FrameAfter([](Display& d) {
    d.At(0, 0) = {'a', 0x17};
    d.At(0, 1) = {'b', 0x1F};
  });
  // The blank screen left a black background and no foreground; the first
  // cell sets grey on blue, the second changes the foreground only.
  EXPECT_EQ(body, "\x1b[H\x1b[38;2;170;170;170;48;2;0;0;170ma\x1b[38;2;255;255;255mb");
}

TEST_F(RendererBytes, ShortGapsAreRewrittenLongOnesSkipped) {
  display.cursorShape = 0x2000;
  for (int c = 0; c < 80; ++c) display.At(2, c) = {'x', 0x07};
  std::string body = FrameAfter([](Display& d) {
    d.At(2, 0).character = 'a';
    d.At(2, 2).character = 'b';   // one unchanged cell between: rewritten
    d.At(2, 40).character = 'c';  // far: a move (to the column: as short as 37 forward)
  });
  EXPECT_EQ(body, "\x1b[3Ha" "xb" "\x1b[41Gc");
}

// Down a line is CSI B, never a line feed: xterm does its event handling
// at every line feed.
TEST_F(RendererBytes, DownALineIsCsiBNotALineFeed) {
  display.cursorShape = 0x2000;
  display.At(0, 0).character = 'z';
  std::string body = FrameAfter([](Display& d) {
    d.At(5, 10).character = 'a';
    d.At(6, 11).character = 'b';
    d.At(9, 12).character = 'c';
  });
  EXPECT_EQ(body, "\x1b[6;11Ha\x1b[Bb\x1b[3Bc");
  EXPECT_EQ(body.find('\n'), std::string::npos);
}

TEST_F(RendererBytes, ABlankRowIsErasedNotWritten) {
  display.cursorShape = 0x2000;
  for (Cell& cell : display.cells) cell = {'#', 0x1F};
  std::string body = FrameAfter([](Display& d) {
    for (int c = 0; c < 80; ++c) d.At(7, c) = {' ', 0x1F};
  });
  EXPECT_EQ(body, "\x1b[8H\x1b[80X");
}

// Rows 2-21 of distinct text, white on blue.
void FillWithLines(Display& display) {
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column)
      display.At(row, column) = {static_cast<std::uint8_t>(row >= 2 && row <= 21 ? 'a' + (row + column) % 26 : ' '),
                                 0x1F};
}

void MoveRows(Display& display, int top, int bottom, int lines, Cell incoming) {
  const Display before = display;
  for (int row = top; row <= bottom; ++row)
    for (int column = 0; column < kColumns; ++column)
      display.At(row, column) = row + lines >= top && row + lines <= bottom
                                    ? before.At(row + lines, column) : incoming;
}

TEST_F(RendererBytes, AWindowScrolledUpByALineIsScrolledNotRedrawn) {
  display.cursorShape = 0x2000;
  FillWithLines(display);
  std::string body = FrameAfter([](Display& d) { MoveRows(d, 4, 20, 1, {' ', 0x1F}); });
  // The pen is blue already; the line that comes in is the blue blank wanted.
  EXPECT_EQ(body, "[5;21r[S[r");
}

TEST_F(RendererBytes, TwoWindowsScrolledInOneFrameAreTwoBands) {
  display.cursorShape = 0x2000;
  FillWithLines(display);
  std::string body = FrameAfter([](Display& d) {
    MoveRows(d, 2, 10, 1, {' ', 0x1F});    // one window up by a line
    MoveRows(d, 12, 21, -2, {' ', 0x1F});  // another down by two
  });
  EXPECT_NE(body.find("\x1b[3;11r\x1b[S"), std::string::npos) << body;
  EXPECT_NE(body.find("\x1b[13;22r\x1b[2T"), std::string::npos) << body;
  EXPECT_EQ(CompareScreen(emulator, display, ColourMode::TrueColour), 0);
}

TEST_F(RendererBytes, LinesThatComeInTakeTheirBackgroundFirst) {
  display.cursorShape = 0x2000;
  FillWithLines(display);
  std::string body = FrameAfter([](Display& d) { MoveRows(d, 2, 9, -2, {' ', 0x20}); });
  EXPECT_EQ(body, "[48;2;0;170;0m[3;10r[2T[r");
}

TEST_F(RendererBytes, OnAWiderTerminalLinesComeInInTheDefaultBackgroundAndAreDrawn) {
  // The region spans the terminal's full width: the margin right of the
  // screen must keep the terminal's own background.
  renderer.SetTerminalColumns(100);
  display.cursorShape = 0x2000;
  FillWithLines(display);
  std::string body = FrameAfter([](Display& d) { MoveRows(d, 4, 20, 1, {' ', 0x1F}); });
  EXPECT_EQ(body.rfind("\x1b[49m\x1b[5;21r\x1b[S\x1b[r", 0), 0u) << body;
  EXPECT_NE(body.find("\x1b[21H"), std::string::npos) << "the line that came in is drawn: " << body;
}

TEST_F(RendererBytes, ARunOfOneGlyphIsRepeatedWhereTheTerminalRepeats) {
  renderer.SetRepeat(Repeat::Any);
  display.cursorShape = 0x2000;
  std::string body = FrameAfter([](Display& d) {
    for (int c = 10; c < 40; ++c) d.At(4, c) = {0xC4, 0x07};  // a line of U+2500
  });
  EXPECT_EQ(body, "\x1b[5;11H\x1b[38;2;170;170;170m\xe2\x94\x80\x1b[29b");
  EXPECT_EQ(CompareScreen(emulator, display, ColourMode::TrueColour), 0);
}

// A change right after a run's unchanged tail: the repeat goes over the
// tail (a digit at most) rather than a move over it (a sequence).
TEST_F(RendererBytes, ARepeatRunsOnOverAnUnchangedTailToTheNextChange) {
  renderer.SetRepeat(Repeat::Any);
  display.cursorShape = 0x2000;
  for (int c = 10; c < 13; ++c) display.At(4, c) = {'a', 0x07};
  for (int c = 13; c < 17; ++c) display.At(4, c) = {'=', 0x07};
  display.At(4, 17) = {'a', 0x07};
  std::string body = FrameAfter([](Display& d) {
    for (int c = 10; c < 13; ++c) d.At(4, c).character = '=';
    d.At(4, 17).character = 'b';
  });
  EXPECT_EQ(body, "\x1b[5;11H=\x1b[6bb");
  EXPECT_EQ(CompareScreen(emulator, display, ColourMode::TrueColour), 0);
}

TEST_F(RendererBytes, WhereOnlyAsciiRepeatsOtherGlyphsAreWrittenOut) {
  renderer.SetRepeat(Repeat::Ascii);
  display.cursorShape = 0x2000;
  std::string body = FrameAfter([](Display& d) {
    for (int c = 10; c < 14; ++c) d.At(4, c) = {0xC4, 0x07};
    for (int c = 20; c < 30; ++c) d.At(4, c) = {'=', 0x07};
  });
  EXPECT_EQ(body, "\x1b[5;11H\x1b[38;2;170;170;170m\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80"
                  "\x1b[6C=\x1b[9b");
}

TEST_F(RendererBytes, WithoutRepeatTheRunIsWrittenOut) {
  display.cursorShape = 0x2000;
  std::string body = FrameAfter([](Display& d) {
    for (int c = 10; c < 14; ++c) d.At(4, c) = {'=', 0x07};
  });
  EXPECT_EQ(body, "\x1b[5;11H\x1b[38;2;170;170;170m====");
}

// Runs that end at every column near the right edge, with another glyph
// after them: libvterm loses the cursor after a repeat that ends one short
// of the last column, which the renderer works around.
TEST_F(RendererBytes, RepeatedRunsNearTheRightEdgeLeaveTheRowAsItShouldBe) {
  renderer.SetRepeat(Repeat::Any);
  renderer.Frame(display);
  for (int end = kColumns - 4; end <= kColumns; ++end) {
    for (int row = 0; row < kRows; ++row) {
      for (int c = 0; c < kColumns; ++c)  // every cell changes from one run to the next
        display.At(row, c) = {static_cast<std::uint8_t>(c < end ? '0' + end % 10 : 'a' + end % 10), 0x1F};
      renderer.Frame(display);
    }
    ASSERT_EQ(CompareScreen(emulator, display, ColourMode::TrueColour), 0) << "run to column " << end;
  }
}

// The palette mode: the 16 entries set to the DAC's colours first, the
// cells naming entries; a fade step sends only the entries it changed.
TEST_F(RendererBytes, InThePaletteModeAFadeStepSetsOnlyTheChangedEntries) {
  renderer.SetPaletteMode(true);
  display.cursorShape = 0x2000;
  for (int c = 0; c < 80; ++c) display.At(3, c) = {'x', 0x1E};  // yellow on blue
  renderer.Frame(display);
  EXPECT_NE(emulator.last.find("\x1b]4;0;rgb:00/00/00\x1b\\"), std::string::npos);
  EXPECT_NE(emulator.last.find("\x1b]4;4;rgb:00/00/aa\x1b\\"), std::string::npos);  // PC blue is entry 4
  EXPECT_NE(emulator.last.find("\x1b]4;11;rgb:ff/ff/55\x1b\\"), std::string::npos);  // PC yellow is entry 11
  const VTermScreenCell cell = emulator.CellAt(3, 10);
  ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&cell.fg) && VTERM_COLOR_IS_INDEXED(&cell.bg));
  EXPECT_EQ(cell.fg.indexed.idx, 11);
  EXPECT_EQ(cell.bg.indexed.idx, 4);
  display.dac[kTextColourDacIndex[14]] = {50, 50, 20};  // yellow a step darker
  display.dac[kTextColourDacIndex[1]] = {0, 0, 40};      // blue too
  renderer.Frame(display);
  EXPECT_EQ(emulator.last, "\x1b[?2026h\x1b]4;4;rgb:00/00/a2\x1b\\\x1b]4;11;rgb:cb/cb/51\x1b\\\x1b[?2026l");
}

TEST_F(RendererBytes, TheCursorGoesLastWithItsShape) {
  display.cursorRow = 4;
  display.cursorColumn = 9;
  display.cursorShape = 0x0607;
  renderer.Frame(display);
  EXPECT_NE(emulator.last.find("\x1b[5;10H\x1b[3 q\x1b[?25h\x1b[?2026l"), std::string::npos);
  display.cursorColumn = 10;
  renderer.Frame(display);
  EXPECT_EQ(emulator.last, "\x1b[?2026h \x1b[?2026l");  // rewriting the blank is shorter than a move
  display.cursorColumn = 15;
  renderer.Frame(display);
  EXPECT_EQ(emulator.last, "\x1b[?2026h\x1b[5C\x1b[?2026l");
  display.cursorShape = 0x2607;
  renderer.Frame(display);
  EXPECT_EQ(emulator.last, "\x1b[?2026h\x1b[?25l\x1b[?2026l");
}

}  // namespace
}  // namespace console::terminal
