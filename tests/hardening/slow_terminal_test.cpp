// The reader on a terminal that stops reading for a while: its output
// backs up in the kernel until the terminal can take no more, and the
// keys typed meanwhile must not queue a frame each behind it. Once the
// terminal reads again, it gets what the kernel held, then the latest
// screen, and nothing stale.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "expected_screens.h"
#include "headless/scripted_backend.h"
#include "pty_terminal.h"
#include "reader/run_reader.h"
#include "terminal/byte_sink.h"
#include "terminal/colour.h"
#include "terminal/renderer.h"
#include "terminal/shown_cell.h"
#include "tools/proc/pseudo_terminal.h"

namespace hardening {
namespace {

namespace rk = reader::testing::keys;
using console::terminal::ColourMode;

// A key as the reader gets it headless, and as the terminal sends it.
struct Key {
  std::string dos, typed;
};
const Key kEnter{rk::Enter, "\r"}, kRight{rk::Right, "\x1b[C"}, kDown{rk::Down, "\x1b[B"},
    kUp{rk::Up, "\x1b[A"}, kPgDn{rk::PgDn, "\x1b[6~"};

// Each cell as PtyTerminal::LookRow shows it, from the display's memory
// and DAC: the screen the terminal must show.
std::string ExpectedLook(const console::Display& display, int row) {
  std::string look;
  char part[64];
  for (int column = 0; column < console::kColumns; ++column) {
    const console::Cell cell = display.At(row, column);
    const console::terminal::TextColours colours =
        console::terminal::DecodeAttribute(cell.attribute, display.blinkEnabled);
    const console::terminal::Rgb background = console::terminal::DacRgb(display.dac, colours.background);
    const bool ink = !console::terminal::InkFree(cell.character);
    std::snprintf(part, sizeof part, "%X/%02x%02x%02x", ink ? static_cast<unsigned>(console::kCp437ToUnicode[cell.character]) : ' ',
                  background.red, background.green, background.blue);
    look += part;
    if (ink) {
      const console::terminal::Rgb foreground = console::terminal::DacRgb(display.dac, colours.foreground);
      std::snprintf(part, sizeof part, "/%02x%02x%02x%s", foreground.red, foreground.green, foreground.blue,
                    colours.blink ? "/blink" : "");
      look += part;
    }
    look += ' ';
  }
  return look;
}

// A row of `display` as text, trailing blanks trimmed, as PtyTerminal::Row gives it.
std::string TextRow(const console::Display& display, int row) {
  std::string text;
  for (int column = 0; column < console::kColumns; ++column)
    text += reader::testing::Utf8(display.At(row, column).character);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Empty when the terminal shows `display`; else the first row that differs.
std::string Differences(const PtyTerminal& t, const console::Display& display) {
  for (int row = 0; row < console::kRows; ++row)
    if (t.LookRow(row) != ExpectedLook(display, row))
      return "row " + std::to_string(row) + ": shown \"" + t.Row(row) + "\"";
  return {};
}

// The bytes of `display` drawn afresh, as the reader draws it here.
std::size_t FullScreenBytes(const console::Display& display) {
  struct Counter final : console::terminal::ByteSink {
    void Write(const char*, std::size_t count) override { bytes += count; }
    std::size_t bytes = 0;
  } counter;
  console::terminal::Renderer renderer(counter, ColourMode::TrueColour);
  renderer.Frame(display);
  return counter.bytes;
}

// Types one key and gives the reader a moment to take it, as a user does;
// `typed` gets it as the headless reader gets it.
void Press(PtyTerminal& t, const Key& key, std::string& typed) {
  t.Type(key.typed);
  typed += key.dos;
  t.Pump(15);
}

// How much the kernel takes from a program on a pseudo-terminal whose
// other end reads nothing (on Linux a few KiB of the line discipline's and
// the pty's buffers): written in raw modes, as the reader writes, until
// the kernel takes no more, a moment given for it to move what it holds.
long KernelCapacity() {
  const proc::PseudoTerminal probe = proc::OpenPseudoTerminal(console::kRows, console::kColumns, true);
  if (!probe) return -1;
  fcntl(probe.slave, F_SETFL, fcntl(probe.slave, F_GETFL) | O_NONBLOCK);
  const std::string chunk(1024, 'x');
  long taken = 0;
  for (int round = 0; round < 3; ++round) {
    for (ssize_t wrote; (wrote = write(probe.slave, chunk.data(), chunk.size())) > 0;) taken += wrote;
    poll(nullptr, 0, 30);
  }
  close(probe.master);
  close(probe.slave);
  return taken;
}

// Brings the reader (in 24-bit colour, so its frames are large) to where
// its output waits, a large frame (the title picture, back from the
// viewer) only begun: small frames (the article scrolled a line up or
// down) fill the kernel to a little short of what it takes, then Enter.
bool StallOutput(PtyTerminal& t, std::string& typed) {
  const long capacity = KernelCapacity();
  if (capacity <= 0 || !t.Start() || !t.WaitFor([&] { return t.Row(23).find("Quit") != std::string::npos; }))
    return false;
  Press(t, kEnter, typed);
  Press(t, kEnter, typed);  // the viewer on the first entry
  t.Pump(100);
  t.StopReading();
  const long read = static_cast<long>(t.output().size());
  for (int line = 0; line < 200 && t.WrittenBytes() - read < capacity - 3000; ++line)
    Press(t, line % 2 == 0 ? kDown : kUp, typed);
  Press(t, kEnter, typed);
  return t.WaitFor(
      [&] {
        const long before = t.WrittenBytes();
        t.Pump(30);
        return t.WrittenBytes() == before && t.WaitingToWrite();
      },
      5000);
}

TEST(SlowTerminal, ABurstWhileTheTerminalHoldsOutputEndsOnTheLatestScreenWithNoStaleFrames) {
  PtyTerminal t({.binary = READER_BINARY, .reportColours = false});
  std::string typed;
  ASSERT_TRUE(StallOutput(t, typed)) << "the terminal never filled: " << t.WrittenBytes() << " bytes written";
  // The burst: the Articles menu, then entry after entry opened and paged
  // down, each a new screen; the last one stays open.
  const std::size_t readBefore = t.output().size();
  Press(t, kRight, typed);
  for (int entry = 2; entry <= 7; ++entry) {
    for (const Key& key : {kDown, kEnter, kPgDn, kPgDn}) Press(t, key, typed);
    if (entry < 7) Press(t, kEnter, typed);
  }
  EXPECT_TRUE(t.WaitFor([&] { return t.KeysWaiting() == 0; }, 3000))
      << t.KeysWaiting() << " bytes of keys wait behind the output";
  // What the kernel holds for the terminal: written, not yet read.
  const long held = t.WrittenBytes() - static_cast<long>(readBefore);
  const console::ScriptedRun expected = console::RunScripted(reader::RunReader, typed);
  t.StartReading();
  EXPECT_TRUE(t.WaitFor([&] { return Differences(t, expected.display).empty(); }, 10000))
      << Differences(t, expected.display);
  t.Pump(300);
  EXPECT_EQ(Differences(t, expected.display), "") << "nothing came after the latest screen";
  const std::size_t after = t.output().size() - readBefore;
  const std::size_t screen = FullScreenBytes(expected.display);
  EXPECT_LE(after, static_cast<std::size_t>(held) + screen) << "held " << held << ", a full screen " << screen;
  std::printf("after the burst %zu bytes: the kernel held %ld, a full screen is %zu\n", after, held, screen);
  t.Signal(SIGTERM);
  EXPECT_TRUE(t.Ended());
}

// Ended while output waits (the rest of a frame, held by a terminal that
// stopped reading, and the frames the keys asked for after it), by Ctrl-C,
// by a signal from outside, or by a fault's signal, whose handler restores
// on its own: the terminal reads again within the way out's patience, and
// gets what waited whole and the restore after it.
TEST(SlowTerminal, TheWayOutWhileOutputWaitsRestoresTheTerminal) {
  struct Case {
    const char* name;
    const char* typed;  // typed to end it, else
    int signal;         // sent to end it
    int endedBy;
  };
  for (const Case& c : {Case{"Ctrl-C", "\x03", 0, SIGINT}, Case{"SIGTERM", nullptr, SIGTERM, SIGTERM},
                        Case{"SIGSEGV", nullptr, SIGSEGV, SIGSEGV}}) {
    PtyTerminal t({.binary = READER_BINARY, .reportColours = false});
    std::string typed;
    ASSERT_TRUE(StallOutput(t, typed)) << c.name;
    for (const Key& key : {kRight, kDown, kEnter}) Press(t, key, typed);
    if (c.typed != nullptr) t.Type(c.typed);
    else t.Signal(c.signal);
    t.Pump(100);
    t.StartReading();
    ASSERT_TRUE(t.Ended(3000)) << c.name;
    EXPECT_TRUE(WIFSIGNALED(t.status()) && WTERMSIG(t.status()) == c.endedBy) << c.name << ": " << t.StatusText();
    EXPECT_FALSE(t.alternateScreen()) << c.name;
    EXPECT_TRUE(t.cursorVisible()) << c.name;
    EXPECT_EQ(t.ModesNow(), t.modesBefore()) << c.name;
    // The last screen as text on the main screen, after all that waited.
    const console::ScriptedRun last = console::RunScripted(reader::RunReader, typed);
    for (int row = 0; row < console::kRows; ++row) EXPECT_EQ(t.Row(row), TextRow(last.display, row)) << c.name;
  }
}

}  // namespace
}  // namespace hardening
