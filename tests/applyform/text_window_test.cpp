// The form's text window: colour state, writes at the cursor with wrap and
// scroll, edited line input, the key test, the pause, the mode reset and
// the form's own Ctrl-Break.
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "applyform/text_window.h"
#include "machine.h"

namespace console_test {
namespace {

using console::Cell;
using console::ProgramEnd;
using applyform::TextWindow;

// Machine is the base class, so its pc is already built when the window member takes it. The keys
// given here are the whole of the scripted input.
struct Window : Machine {
  explicit Window(std::string_view keys = {}) : Machine(keys), window(pc) {}
  TextWindow window;
};

TEST(TextWindow, StartsInLightGreyOnBlack) {
  Window w;
  EXPECT_EQ(w.window.StartupAttribute(), 0x07);
  EXPECT_EQ(w.window.CurrentAttribute(), 0x07);
}

// The attribute comes from the cell at the cursor when the window is built: 9Eh loses bit 7, the
// blink bit, and leaves 1Eh. The neighbour in 07h would show up a read one column off. A plain
// Machine is used because the screen must be set before the TextWindow exists.
TEST(TextWindow, StartupAttributeIsTheOneUnderTheCursorWithoutBlink) {
  Machine m;
  // Pc takes the row first and counts from 0, whereas PlaceCursor takes the column first and
  // counts from 1.
  m.pc.SetCursorPosition(6, 30);
  m.Write(6, 29, "a", 0x07);
  m.Write(6, 30, "b", 0x9E);  // blinking yellow on blue, under the cursor
  TextWindow window(m.pc);
  EXPECT_EQ(window.StartupAttribute(), 0x1E);
  EXPECT_EQ(window.CurrentAttribute(), 0x1E);
  // Moves the current attribute off 1Eh, as the check after the reset would otherwise pass without
  // a reset.
  window.SetCurrentAttribute(0x70);
  window.ResetTextMode();
  EXPECT_EQ(window.CurrentAttribute(), 0x1E) << "a mode reset goes back to the startup attribute";
}

// One call of SetForeground or SetBackground and the attribute byte it must leave. Bits 0-3 hold
// the foreground, bits 4-6 the background and bit 7 the blink.
struct ColourCase {
  console::Attribute before;
  bool foreground;
  int colour;
  console::Attribute after;
};

// The two setters treat blink differently. F4h with foreground 10 keeps only the background 70h
// and adds 0Ah, giving 7Ah. 8Eh with background 1 keeps 80h and 0Eh and adds 10h, giving 9Eh.
TEST(TextWindow, ForegroundClearsBlinkAndBackgroundKeepsIt) {
  const ColourCase cases[] = {
      {0xF4, true, 10, 0x7A},  // blink cleared, background kept
      {0x1E, true, 8, 0x18},
      {0x8E, false, 1, 0x9E},  // blink and foreground kept
      {0x4F, false, 0, 0x0F},
  };
  for (const ColourCase& c : cases) {
    Window w;
    w.window.SetCurrentAttribute(c.before);
    if (c.foreground) {
      w.window.SetForeground(c.colour);
    } else {
      w.window.SetBackground(c.colour);
    }
    EXPECT_EQ(w.window.CurrentAttribute(), c.after) << std::hex << int(c.before) << " colour " << c.colour;
  }
}

// Column 80, row 25 is the last valid place and lands on 79, 24 in the display.
TEST(TextWindow, PlaceCursorIsOneBasedAndIgnoresPlacesOffTheScreen) {
  Window w;
  w.window.PlaceCursor(80, 25);
  EXPECT_EQ(w.display().cursorColumn, 79);
  EXPECT_EQ(w.display().cursorRow, 24);
  // A known place that the bad calls below must leave alone. Each pair is out of range in at least
  // one coordinate, and a single bad one is enough for the whole call to be ignored.
  w.window.PlaceCursor(12, 3);
  for (auto [column, row] : {std::pair{0, 1}, {81, 1}, {1, 0}, {1, 26}, {-5, 30}}) {
    w.window.PlaceCursor(column, row);
    EXPECT_EQ(w.window.CursorColumn(), 12) << column << "," << row;
    EXPECT_EQ(w.window.CursorRow(), 3) << column << "," << row;
  }
}

// From column 79 of row 4, 'a' and 'b' fill the last two cells and 'c' goes to column 1 of row 5,
// which leaves the cursor at column 2. The display indices are one less than the window's.
TEST(TextWindow, ShowTextWritesInTheCurrentAttributeAndWrapsAfterColumn80) {
  Window w;
  w.window.SetCurrentAttribute(0x2F);
  w.window.PlaceCursor(79, 4);
  w.window.ShowText("abc");
  EXPECT_EQ(w.display().At(3, 78), (Cell{'a', 0x2F}));
  EXPECT_EQ(w.display().At(3, 79), (Cell{'b', 0x2F}));
  EXPECT_EQ(w.display().At(4, 0), (Cell{'c', 0x2F}));
  EXPECT_EQ(w.window.CursorColumn(), 2);
  EXPECT_EQ(w.window.CursorRow(), 5);
}

TEST(TextWindow, ControlBytesMoveTheCursor) {
  Window w;
  w.window.PlaceCursor(1, 3);
  w.window.ShowText("\b");
  EXPECT_EQ(w.window.CursorColumn(), 1) << "backspace stops at column 1";
  // Backspace moves without erasing. After "abcd" the cursor is at column 5, two backspaces bring
  // it to 3, and X replaces 'c'. The carriage return goes to column 1, where 'y' replaces 'a', so
  // 'd' is still there at the end.
  w.window.ShowText("abcd\b\bX\ry\n");
  EXPECT_EQ(RowText(w.display(), 2, 0, 4), "ybXd");
  EXPECT_EQ(w.window.CursorColumn(), 2) << "line feed keeps the column";
  EXPECT_EQ(w.window.CursorRow(), 4);
  // EndLine does both halves of a line end: back to column 1 and down one row.
  w.window.EndLine();
  EXPECT_EQ(w.window.CursorColumn(), 1);
  EXPECT_EQ(w.window.CursorRow(), 5);
  w.window.ShowChar(0x01);
  EXPECT_EQ(w.display().At(4, 0).character, 0x01) << "other control bytes are glyphs";
}

// Counts the beeps that reach the backend, so the test can tell a sounded bell from a byte that
// was merely dropped.
class BeepCounter : public console::ScriptedBackend {
 public:
  void Beep() override { ++beeps; }
  int beeps = 0;
};

TEST(TextWindow, Byte7BeepsAndLeavesTheScreenAndCursorAlone) {
  BeepCounter backend;
  console::Pc pc(backend);
  TextWindow window(pc);
  window.PlaceCursor(5, 2);
  // The literal is split because "\x07b" would be read as the single escape 7Bh. The bell takes no
  // cell: 'a' and 'b' stand side by side in columns 5 and 6, and the cursor ends at 7.
  window.ShowText("a\x07" "b");
  window.ShowChar(7);
  EXPECT_EQ(backend.beeps, 2);
  EXPECT_EQ(RowText(pc.display(), 1, 4, 3), "ab ");
  EXPECT_EQ(window.CursorColumn(), 7);
}

// Two scrolls happen here, one from wrapping and one from a line feed. The first moves 'z' from
// row 25 up to row 24 and brings the B row to the top. The second moves "end" up in the same way
// and brings the C row there.
TEST(TextWindow, LineFeedBelowRow25ScrollsWithTheNewRowInTheCurrentAttribute) {
  Window w;
  w.FillRowsWithLetters();
  w.window.SetCurrentAttribute(0x1E);
  w.window.PlaceCursor(80, 25);
  w.window.ShowText("z");  // past column 80 on the last row: a scroll
  EXPECT_EQ(RowText(w.display(), 0, 0, 2), "BB");
  EXPECT_EQ(w.display().At(23, 79), (Cell{'z', 0x1E}));
  for (int column = 0; column < console::kColumns; ++column) {
    ASSERT_EQ(w.display().At(24, column), (Cell{' ', 0x1E}));
  }
  w.window.ShowText("end\r\n");
  EXPECT_EQ(RowText(w.display(), 23, 0, 3), "end");
  EXPECT_EQ(RowText(w.display(), 0, 0, 2), "CC");
  EXPECT_EQ(w.window.CursorRow(), 25);
  EXPECT_EQ(w.window.CursorColumn(), 1);
}

// The two ways to blank the screen differ in colour: ClearWindow fills with the current attribute,
// ResetTextMode with the startup one. Both send the cursor to column 1, row 1.
TEST(TextWindow, ClearWindowAndResetTextMode) {
  Window w;
  w.FillRowsWithLetters();
  w.window.SetCurrentAttribute(0x5A);
  w.window.PlaceCursor(40, 10);
  w.window.ClearWindow();
  for (const Cell& cell : w.display().cells) ASSERT_EQ(cell, (Cell{' ', 0x5A}));
  EXPECT_EQ(w.window.CursorColumn(), 1);
  EXPECT_EQ(w.window.CursorRow(), 1);

  w.window.ShowText("x");
  // Selects palette entry 7 and sets its red to 0, so that the palette differs from the default
  // and the reset has something to restore.
  w.pc.WritePort(0x3C8, 7);
  w.pc.WritePort(0x3C9, 0);
  w.window.ResetTextMode();
  // The current attribute was still 5Ah before the reset, so 07h here shows that the reset does
  // not clear with the old colour.
  for (const Cell& cell : w.display().cells) ASSERT_EQ(cell, (Cell{' ', 0x07}));
  EXPECT_EQ(w.display().dac, console::DefaultDac());
  EXPECT_EQ(w.window.CurrentAttribute(), w.window.StartupAttribute());
  EXPECT_EQ(w.window.CursorColumn(), 1);
  EXPECT_EQ(w.window.CursorRow(), 1);
}

// One scripted line and its result. The echo holds extra blanks at the end, so that a glyph which
// was erased from the line but left on the screen fails the test. The name becomes part of the
// test's name and may hold only letters and digits.
struct EditCase {
  const char* name;
  std::string keys;
  std::string line;  // what the read returns
  std::string echo;  // row 1 from column 1 afterwards
};

// googletest finds this by argument-dependent lookup and prints the name in place of the raw bytes
// of the struct.
void PrintTo(const EditCase& c, std::ostream* out) { *out << c.name; }

class EditingKeys : public ::testing::TestWithParam<EditCase> {};

// The limit of 200 is above the 126 characters that a line can hold, so it cuts nothing here.
TEST_P(EditingKeys, GiveTheLineAndItsEcho) {
  const EditCase& c = GetParam();
  Window w(c.keys);
  w.window.SetCurrentAttribute(0x1F);
  const std::string line(w.window.ReadEditedLine(200));
  EXPECT_EQ(line, c.line);
  EXPECT_EQ(RowText(w.display(), 0, 0, static_cast<int>(c.echo.size())), c.echo);
  // An empty line has echoed no glyph, so there is no cell whose colour could be checked.
  if (!c.line.empty()) {
    EXPECT_EQ(w.display().At(0, 0).attribute, 0x1F) << "echo is in the current attribute";
  }
  EXPECT_EQ(w.window.CursorColumn(), 1) << "Enter echoes CR LF";
  EXPECT_EQ(w.window.CursorRow(), 2);
}

// The extended-key case gives its length, 8, because a string built from the literal alone would
// stop at the first zero byte. Its second pair is 0 and 0Dh: that 0Dh belongs to the extended key
// and must not end the line as Enter does. Literals are split where the next letter would extend a
// hex escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditingKeys,
    ::testing::Values(
        EditCase{"Plain", "abc\r", "abc", "abc "},
        EditCase{"BackspaceErases", "abc\b\r", "ab", "ab  "},
        EditCase{"CtrlSErases", "abc\x13" "d\r", "abd", "abd "},
        EditCase{"BackspaceOnAnEmptyLine", "\b\b\x13" "ab\r", "ab", "ab  "},
        EditCase{"EscErasesAll", "abc\x1b" "xy\r", "xy", "xy   "},
        EditCase{"CtrlAErasesAll", "abc\x01z\r", "z", "z   "},
        EditCase{"ExtendedKeySkipsBothBytes", std::string("a\0Hb\0\x0D" "c\r", 8), "abc", "abc "},
        EditCase{"CtrlZAndOtherControlsIgnored", "a\x1a\x02\x09\x0a\x1f" "b\r", "ab", "ab  "},
        EditCase{"HighBytesKept", "\xdb\xb1\xfe\r", "\xdb\xb1\xfe", "\xdb\xb1\xfe "},
        EditCase{"CtrlDAndCtrlFWithoutAPreviousLine", "\x04\x06" "q\r", "q", "q "},
        EditCase{"EmptyLine", "\r", "", "   "}),
    [](const auto& info) { return std::string(info.param.name); });

// 126 characters fill row 1 with 80 and row 2 with 46, so the 47th cell of row 2 must still be
// blank. The last four x keys are dropped, but Enter is still taken on a full line.
TEST(ReadEditedLine, HoldsAtMost126CharactersAndIgnoresTheRest) {
  Window w(std::string(130, 'x') + "\r");
  const std::string line(w.window.ReadEditedLine(200));
  EXPECT_EQ(line, std::string(126, 'x'));
  EXPECT_EQ(RowText(w.display(), 0, 0, 80), std::string(80, 'x'));
  EXPECT_EQ(RowText(w.display(), 1, 0, 47), std::string(46, 'x') + " ") << "ignored keys are not echoed";
}

// The 'y' meets a full line and is dropped. The backspace then removes the last x, and 'z' takes
// the freed place: 125 x and a z.
TEST(ReadEditedLine, AFullLineTakesCharactersAgainAfterABackspace) {
  Window w(std::string(126, 'x') + "y\bz\r");
  const std::string line(w.window.ReadEditedLine(200));
  EXPECT_EQ(line, std::string(125, 'x') + "z");
}

// The limit applies only to what is returned. All eight characters are echoed and kept as the
// previous line, so Ctrl-F (06h) in the next read brings back more than the first read returned.
TEST(ReadEditedLine, ReturnsTheFirstMaxLengthCharactersButKeepsTheWholeLine) {
  Window w("abcdefgh\r\x06\r");
  EXPECT_EQ(w.window.ReadEditedLine(3), "abc");
  EXPECT_EQ(RowText(w.display(), 0, 0, 8), "abcdefgh");
  EXPECT_EQ(w.window.ReadEditedLine(40), "abcdefgh") << "Ctrl-F retypes the whole previous line";
}

TEST(ReadEditedLine, ZeroMaxLengthGivesAnEmptyString) {
  Window w("abc\r");
  EXPECT_EQ(w.window.ReadEditedLine(0), "");
}

// Ctrl-D copies the character at the current position of the previous line, and Ctrl-F the rest
// from there. After "hello", two Ctrl-D give "he", X stands in for the first 'l', and Ctrl-F adds
// "lo". In the last read the line is "a" after the backspace, so the two Ctrl-D take 'o' and 'n'
// from "longer line".
TEST(ReadEditedLine, CtrlDAndCtrlFRetypeThePreviousLineAcrossReads) {
  Window w(
      "hello\r"
      "\x04\x04X\x06\r"    // two characters, an overtyped one, then the rest
      "\x06\r"             // the whole previous line, as edited
      "longer line\x06\r"  // nothing left of it to retype
      "ab\b\x04\x04\r");   // the erased place is retyped from the previous line
  // The reads must stay in this order, since each line becomes the previous line of the next read.
  EXPECT_EQ(w.window.ReadEditedLine(80), "hello");
  EXPECT_EQ(w.window.ReadEditedLine(80), "heXlo");
  EXPECT_EQ(RowText(w.display(), 1, 0, 6), "heXlo ");
  EXPECT_EQ(w.window.ReadEditedLine(80), "heXlo");
  EXPECT_EQ(w.window.ReadEditedLine(80), "longer line");
  EXPECT_EQ(w.window.ReadEditedLine(80), "aon");
}

// The script has no Enter, so the read runs out of keys. The program ends as an exit with code
// 255, not as ProgramEnd::Kind::Break.
TEST(ReadEditedLine, EndOfInputEndsTheFormLikeABreak) {
  Window w("ab");
  try {
    w.window.ReadEditedLine(40);
    // Without this, a read that came back would skip the checks in the handler.
    FAIL() << "the read returned";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.kind, ProgramEnd::Kind::Exit);
    EXPECT_EQ(end.exitCode, 255);
  }
  EXPECT_EQ(RowText(w.display(), 0, 0, 5), "ab^C ");
  EXPECT_EQ(w.window.CursorRow(), 2);
  EXPECT_EQ(w.window.CursorColumn(), 1);
}

// Runs the body and turns its ending into one number: the exit code, -2 for an ending of another
// kind, or -1 if the body returned. A check for 255 therefore proves both the kind and the code.
int ExitCodeOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const ProgramEnd& end) {
    return end.kind == ProgramEnd::Kind::Exit ? end.exitCode : -2;
  }
  return -1;
}

// The break is queued between the two groups of keys, so "abc" is echoed first and "zz" is not.
// From column 10 the text takes display columns 9 to 11, with '^' at 12 and 'C' at 13, the cell
// whose colour is checked.
TEST(FormBreak, ABreakDuringTheLineWritesCaretCAndALineEndAndExits255) {
  Window w("abc");
  w.backend.AddBreak();
  w.backend.AddKeys("zz");
  w.window.PlaceCursor(10, 4);
  w.window.SetCurrentAttribute(0x3F);
  EXPECT_EQ(ExitCodeOf([&] { w.window.ReadEditedLine(40); }), 255);
  EXPECT_EQ(RowText(w.display(), 3, 9, 6), "abc^C ");
  EXPECT_EQ(w.display().At(3, 13).attribute, 0x3F);
  EXPECT_EQ(w.window.CursorRow(), 5);
  EXPECT_EQ(w.window.CursorColumn(), 1);
  // Handling the break also clears it, so it cannot fire a second time.
  EXPECT_FALSE(w.pc.BreakPending());
}

TEST(FormBreak, TheNextScreenWriteAfterABreakEmptiesTheKeyboardAndExits) {
  // Keys and the break arrive together: the break empties the buffer.
  console::ScriptedBackend backend("typed ahead", {.breakWaitsForReads = false});
  backend.AddBreak();
  console::Pc pc(backend);
  TextWindow window(pc);
  EXPECT_TRUE(window.KeyWaiting()) << "a key test sees the keys and leaves the break for the next write";
  // The break is acted on before the first glyph is written, which is why "^C" stands at the very
  // start of the row.
  EXPECT_EQ(ExitCodeOf([&] { window.ShowText("never shown"); }), 255);
  EXPECT_EQ(RowText(pc.display(), 0, 0, 3), "^C ");
  EXPECT_EQ(window.CursorRow(), 2);
  EXPECT_FALSE(pc.KeyAvailable()) << "the type-ahead buffer was emptied";
}

// Testing twice shows that the first test took nothing, and the read then still gets the 'k'.
TEST(KeyWaiting, LeavesTheKeyUnread) {
  Window w("k\r");
  EXPECT_TRUE(w.window.KeyWaiting());
  EXPECT_TRUE(w.window.KeyWaiting());
  EXPECT_EQ(w.window.ReadEditedLine(5), "k");
}

// With no keys and no end to the input, this loop would run for ever. The ended input is treated
// as a break, so the form leaves with "^C" and 255.
TEST(KeyWaiting, EndedInputEndsAKeyTestLoopAsABreak) {
  Window w;
  EXPECT_EQ(ExitCodeOf([&] {
              while (!w.window.KeyWaiting()) w.window.PauseMs(55);
            }),
            255);
  EXPECT_EQ(RowText(w.display(), 0, 0, 2), "^C");
}

// Only waits move the virtual clock here, so the times can be compared exactly and without a
// tolerance.
TEST(PauseMs, WaitsThatLongOnTheVirtualClock) {
  Window w;
  const console::TimePoint start = w.pc.Now();
  w.window.PauseMs(0);
  EXPECT_EQ(w.pc.Now(), start);
  w.window.PauseMs(120);
  EXPECT_EQ(w.pc.Now() - start, std::chrono::milliseconds(120));
}

}  // namespace
}  // namespace console_test
