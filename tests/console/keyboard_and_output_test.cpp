// Key reads with the default break handling, the key test, sleeps on the
// virtual clock, and DOS standard output as teletype or redirected.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/keyboard_buffer.h"
#include "machine.h"

namespace console_test {
namespace {

using console::Cell;
using console::ProgramEnd;

// Reads keys until the program is ended, keeping what it read.
std::vector<int> ReadUntilEnd(console::Pc& pc, ProgramEnd& end) {
  // The loop has no exit of its own and relies on ProgramEnd being thrown. The keys read up to
  // then are returned, and the ending is copied into end.
  std::vector<int> read;
  try {
    for (;;) read.push_back(pc.ReadKeyNoEcho());
  } catch (const ProgramEnd& e) {
    end = e;
  }
  return read;
}

TEST(Keyboard, ExtendedKeysComeAsZeroThenTheScanCode) {
  // The explicit length keeps the leading zero byte, and the split literal stops the 'a' from
  // being taken as part of the hex escape.
  Machine m(std::string("\0\x50" "a", 3));
  EXPECT_EQ(m.pc.ReadKeyNoEcho(), 0x00);
  EXPECT_EQ(m.pc.ReadKeyNoEcho(), 0x50);
  EXPECT_EQ(m.pc.ReadKeyNoEcho(), 'a');
}

// A full buffer drops whole keys: an extended key with no room for both
// its bytes is dropped whole, and the next key is still a key of its own.
TEST(KeyboardBuffer, AnExtendedKeyGoesInWholeOrNotAtAll) {
  // A buffer with a given amount of room, the bytes pushed into it one by one, and those that must
  // come out after the filler.
  struct Case {
    const char* name;
    std::size_t free;  // room left before the extended key
    std::string keys;  // pushed then
    std::string kept;  // the bytes the buffer gained, in order
  };
  const std::string left("\0\x4b", 2), up("\0\x48", 2);
  // With one byte free, the 0 and the 4Bh are both dropped and Enter still gets the last place. If
  // 4Bh got in alone, it would read as a typed 'K'. With three free, the first extended key takes
  // two, the second does not fit, and 'a' takes the one left.
  const Case cases[] = {
      {"RoomForBoth", 2, left, left},
      {"OneByteFree", 1, left + "\r", "\r"},
      {"NoRoom", 0, left + "\r", ""},
      {"OneFreeThenTwoExtended", 1, left + up, ""},
      {"ThreeFreeTwoExtended", 3, left + up + "a", left + "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    console::KeyboardBuffer buffer;
    for (std::size_t i = 0; i < console::KeyboardBuffer::kCapacity - c.free; ++i) buffer.Push('a');
    for (char key : c.keys) buffer.Push(static_cast<std::uint8_t>(key));
    std::string all;
    while (!buffer.Empty()) all += static_cast<char>(buffer.Pop());
    // substr throws if it starts past the end, so a buffer that lost filler has to stop the test
    // here.
    ASSERT_GE(all.size(), console::KeyboardBuffer::kCapacity - c.free);
    EXPECT_EQ(all.substr(console::KeyboardBuffer::kCapacity - c.free), c.kept);
  }
}

// The break is queued after "ab" and by default waits until those keys have been read. The read
// after them throws, and the later keys stay unread.
TEST(Keyboard, DefaultBreakEndsTheProgramAtTheKeyReadAfterTheTypedKeys) {
  Machine m("ab");
  m.backend.AddBreak();
  m.backend.AddKeys("never read");
  // The starting value is an exit with code 99, so a Break found afterwards can only come from the
  // thrown ProgramEnd.
  ProgramEnd end{ProgramEnd::Kind::Exit, 99};
  EXPECT_EQ(ReadUntilEnd(m.pc, end), (std::vector<int>{'a', 'b'}));
  EXPECT_EQ(end.kind, ProgramEnd::Kind::Break);
}

// Nothing more can arrive once the script is used up, so a read that waited would not return.
// InputExhausted tells this case from a break that was really typed.
TEST(Keyboard, EndOfInputIsABreakRatherThanAnEndlessWait) {
  Machine m("xyz");
  ProgramEnd end{ProgramEnd::Kind::Exit, 99};
  EXPECT_EQ(ReadUntilEnd(m.pc, end), (std::vector<int>{'x', 'y', 'z'}));
  EXPECT_EQ(end.kind, ProgramEnd::Kind::Break);
  EXPECT_TRUE(m.pc.InputExhausted());
}

// A user who types keys and breaks in one burst, as a real keyboard can
// before the program reads anything.
constexpr console::ScriptedOptions kBurst{.breakWaitsForReads = false};

// In a burst the break is already there at the first read, which throws at once and returns none
// of the three keys.
TEST(Keyboard, APendingBreakWinsOverKeysStillInTheBuffer) {
  console::ScriptedBackend backend("abc", kBurst);
  backend.AddBreak();
  console::Pc pc(backend);
  ProgramEnd end{ProgramEnd::Kind::Exit, 99};
  EXPECT_TRUE(ReadUntilEnd(pc, end).empty());
  EXPECT_EQ(end.kind, ProgramEnd::Kind::Break);
}

TEST(Keyboard, WithoutDefaultBreakHandlingABreakIsReportedNotThrown) {
  console::ScriptedBackend backend("", kBurst);
  backend.AddBreak();
  console::Pc pc(backend);
  pc.SetDefaultBreakHandling(false);
  // Takes in the break, which has to arrive before BreakPending can report it.
  pc.WaitForEvent();
  EXPECT_TRUE(pc.BreakPending());
  EXPECT_NO_THROW(EXPECT_FALSE(pc.KeyAvailable()));
  // With default handling off, the break comes back from the read as 03h, the code of Ctrl-C, and
  // the program goes on.
  EXPECT_EQ(pc.ReadKeyNoEcho(), 0x03);
}

TEST(Keyboard, KeyAvailableLeavesTheKeyUnread) {
  Machine m("k");
  EXPECT_TRUE(m.pc.KeyAvailable());
  EXPECT_TRUE(m.pc.KeyAvailable());
  EXPECT_EQ(m.pc.ReadKeyNoEcho(), 'k');
}

// The key test stays false with an empty script, so RunScripted can return only if the ended input
// breaks the loop.
TEST(Keyboard, AKeyTestLoopEndsWhenTheInputHasEnded) {
  const console::ScriptedRun run = console::RunScripted(
      [](console::Pc& pc) {
        while (!pc.KeyAvailable()) pc.Sleep(50);
      },
      "");
  EXPECT_TRUE(run.ended);
  EXPECT_TRUE(run.brokeOff);
}

TEST(Keyboard, FlushEmptiesTheTypeAheadBuffer) {
  Machine m("abc");
  // Makes sure that the keys have reached the buffer, as otherwise the flush would have nothing to
  // remove.
  ASSERT_TRUE(m.pc.KeyAvailable());
  m.pc.FlushKeyboard();
  // The script is used up by now. With default handling off, that does not end the program, and
  // the key test can simply give false.
  m.pc.SetDefaultBreakHandling(false);
  EXPECT_FALSE(m.pc.KeyAvailable());
}

// A sleep shows the screen once, however long it is, and a zero sleep neither shows it nor moves
// the clock.
TEST(Timing, SleepTakesItsTimeOnTheVirtualClockAndZeroReturnsAtOnce) {
  Machine m;
  const console::TimePoint start = m.pc.Now();
  m.pc.Sleep(0);
  EXPECT_EQ(m.pc.Now(), start);
  EXPECT_EQ(m.backend.frames(), 0) << "a zero sleep is no wait point";
  m.pc.Sleep(250);
  EXPECT_EQ(m.pc.Now() - start, std::chrono::milliseconds(250));
  EXPECT_EQ(m.backend.frames(), 1);
}

// Keys that arrive while the program sleeps are kept for the next read.
TEST(Timing, KeysTypedDuringASleepWaitInTheBuffer) {
  Machine m("q");
  m.pc.Sleep(100);
  EXPECT_TRUE(m.pc.KeyAvailable());
  EXPECT_EQ(m.pc.ReadKeyNoEcho(), 'q');
}

// Both endings set ended, so brokeOff is what separates a chosen exit from a break.
TEST(Exit, ExitProgramEndsWithItsCode) {
  const console::ScriptedRun run = console::RunScripted([](console::Pc& pc) { pc.ExitProgram(42); }, "");
  EXPECT_TRUE(run.ended);
  EXPECT_FALSE(run.brokeOff);
  EXPECT_EQ(run.exitCode, 42);
}

// The display is read after the program has ended, so the run must hold its final cells and
// cursor.
TEST(Exit, TheRunKeepsTheDisplayAsTheProgramLeftIt) {
  const console::ScriptedRun run = console::RunScripted(
      [](console::Pc& pc) {
        pc.WriteString(2, 3, Bytes("left"), 4, 0x1C);
        pc.SetCursorPosition(9, 9);
        pc.ExitProgram(0);
      },
      "");
  EXPECT_EQ(RowText(run.display, 2, 3, 4), "left");
  EXPECT_EQ(run.display.At(2, 3).attribute, 0x1C);
  EXPECT_EQ(run.display.cursorRow, 9);
}

TEST(StandardOutput, DollarStringIsTeletypeAtTheCursor) {
  Machine m;
  m.Write(5, 0, std::string(80, '.'), 0x1E);
  m.pc.SetCursorPosition(5, 78);
  // 'x' and 'y' fill columns 78 and 79, and 'z' wraps to row 6. After the line end, the backspace
  // steps back onto 'B' and 'C' replaces it, which leaves "AC" with the cursor in column 2. The
  // '$' ends the string and is not printed.
  m.pc.PrintDollarString(Bytes("xyz\r\nAB\x08" "C$not this"));
  EXPECT_EQ(RowText(m.display(), 5, 76, 4), "..xy");
  EXPECT_EQ(m.display().At(5, 79).attribute, 0x1E) << "a glyph keeps the cell's attribute";
  EXPECT_EQ(RowText(m.display(), 6, 0, 4), "z   ");
  EXPECT_EQ(RowText(m.display(), 7, 0, 4), "AC  ");
  EXPECT_EQ(m.display().cursorRow, 7);
  EXPECT_EQ(m.display().cursorColumn, 2);
}

// The row scrolled in takes 4Eh from the cell under the cursor, since standard output has no
// colour of its own. The line feed keeps the column, so the cursor stays in column 1, just after
// the 'x'.
TEST(StandardOutput, LineFeedOnTheLastRowScrollsWithTheAttributeUnderTheCursor) {
  Machine m;
  m.FillRowsWithLetters();
  m.Write(24, 0, std::string(80, 'y'), 0x4E);
  m.pc.SetCursorPosition(24, 0);
  m.pc.PrintDollarString(Bytes("x\n$"));
  EXPECT_EQ(RowText(m.display(), 0, 0, 3), "BBB");
  EXPECT_EQ(RowText(m.display(), 23, 0, 3), "xyy");
  for (int column = 0; column < console::kColumns; ++column) {
    ASSERT_EQ(m.display().At(24, column), (Cell{' ', 0x4E}));
  }
  EXPECT_EQ(m.display().cursorRow, 24);
  EXPECT_EQ(m.display().cursorColumn, 1);
}

// Redirected bytes go out as they are, with the carriage return kept and DBh not converted. The
// '$' still ends the string, and the screen stays blank.
TEST(StandardOutput, RedirectedOutputGetsTheBytesAndLeavesTheScreen) {
  Machine m({}, {.standardOutputIsScreen = false});
  m.pc.PrintDollarString(Bytes("Bye\r\n\xDB$rest"));
  EXPECT_EQ(m.backend.standardOutput(), "Bye\r\n\xDB");
  for (const Cell& cell : m.display().cells) ASSERT_EQ(cell, (Cell{' ', 0x07}));
}

}  // namespace
}  // namespace console_test
