// The renderer's ANSI-BBS mode in a BBS caller's terminal (code page 437
// bytes into libvterm, bold brightening): random screens and their
// changes show cell for cell, with only the sequences such a terminal
// knows, and the bottom-right cell never scrolls the screen.
#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>

#include "board.h"
#include "terminal/renderer.h"

namespace door_test {
namespace {

using console::Display;
using console::terminal::Renderer;

struct Tee final : console::terminal::ByteSink {
  explicit Tee(CallerScreen& screen) : screen(screen) {}
  void Write(const char* bytes, std::size_t count) override {
    const std::string frame(bytes, count);
    stream += frame;
    screen.Feed(frame);
  }
  CallerScreen& screen;
  std::string stream;
};

// Every sequence in `stream` is one the ANSI-BBS mode may send; every
// control byte is ESC or BS. Returns the first that is not, or "".
std::string Unexpected(const std::string& stream) {
  static const std::string kModes[] = {"?7l", "?7h", "?25l", "?25h"};
  for (std::size_t at = 0; at < stream.size(); ++at) {
    const unsigned char byte = static_cast<unsigned char>(stream[at]);
    if (byte >= 0x20 && byte != 0x7F) continue;
    if (byte == 0x08) continue;
    if (byte != 0x1B || at + 1 >= stream.size() || stream[at + 1] != '[') return "control " + std::to_string(byte);
    std::size_t end = at + 2;
    while (end < stream.size() && (std::isdigit(static_cast<unsigned char>(stream[end])) || stream[end] == ';' || stream[end] == '?'))
      ++end;
    if (end >= stream.size()) return "cut sequence";
    const std::string parameters = stream.substr(at + 2, end - at - 2);
    const char final = stream[end];
    const std::string sequence = "ESC [" + parameters + final;
    at = end;
    if (final == 'H' || final == 'A' || final == 'B' || final == 'C' || final == 'D') {
      if (parameters.find('?') != std::string::npos) return sequence;
      continue;
    }
    if (final == 'J' && parameters == "2") continue;
    // DL and IL always with their count: a bare ESC [ M opens ANSI music.
    if ((final == 'L' || final == 'M') && !parameters.empty() && parameters.find_first_not_of("0123456789") == std::string::npos)
      continue;
    if (final == 'h' || final == 'l') {
      bool known = false;
      for (const std::string& mode : kModes) known = known || mode == parameters + final;
      if (!known) return sequence;
      continue;
    }
    if (final != 'm') return sequence;
    std::size_t from = 0;
    for (;;) {
      const std::size_t semicolon = parameters.find(';', from);
      const int value = std::stoi(parameters.substr(from, semicolon - from));
      if (!(value == 0 || value == 1 || value == 5 || (value >= 30 && value <= 37) || (value >= 40 && value <= 47)))
        return sequence;
      if (semicolon == std::string::npos) break;
      from = semicolon + 1;
    }
  }
  return "";
}

Display DefaultDisplay() {
  Display display;
  display.dac = console::DefaultDac();
  return display;
}

TEST(AnsiBbsRenderer, RandomScreensAndChangesShowCellForCellWithKnownSequencesOnly) {
  for (unsigned seed = 1; seed <= 5; ++seed) {
    std::mt19937 random(seed);
    CallerScreen screen;
    Tee tee(screen);
    Renderer renderer(tee, console::terminal::ColourMode::Ansi16);
    renderer.SetAnsiBbs();
    Display display = DefaultDisplay();
    auto randomCell = [&] {
      // Glyphs a terminal draws (20h-FEh, 7Fh aside) and blanks, any attribute.
      std::uint8_t glyph = static_cast<std::uint8_t>(0x20 + random() % 0xDF);
      if (glyph == 0x7F || random() % 3 == 0) glyph = ' ';
      return console::Cell{glyph, static_cast<console::Attribute>(random() % 256)};
    };
    for (console::Cell& cell : display.cells) cell = randomCell();
    display.cells[console::kCellCount - 1] = {0xDB, 0x1E};  // the bottom-right cell, never blank
    for (int frame = 0; frame < 12; ++frame) {
      renderer.Frame(display);
      ASSERT_EQ(screen.Differences(display), "") << "seed " << seed << ", frame " << frame;
      const int changes = frame % 3 == 0 ? 400 : 12;
      for (int n = 0; n < changes; ++n) display.cells[random() % console::kCellCount] = randomCell();
    }
    EXPECT_EQ(screen.terminal().linesScrolledOff, 0) << "seed " << seed;
    EXPECT_EQ(Unexpected(tee.stream), "") << "seed " << seed;
  }
}

// An article window scrolling between fixed rows above and below it, on
// a caller's terminal taller than the screen: the band moves by DL and IL,
// the fixed rows and the terminal's rows below the screen stay as they
// were, and a line's scroll costs a row, not the window.
TEST(AnsiBbsRenderer, AScrolledWindowMovesByDeleteAndInsertLine) {
  constexpr int kTerminalRows = 30, kTop = 2, kBottom = 21;
  CallerScreen screen(kTerminalRows);
  Tee tee(screen);
  Renderer renderer(tee, console::terminal::ColourMode::Ansi16);
  renderer.SetAnsiBbs();
  Display display = DefaultDisplay();
  auto textLine = [&](int row, int line) {
    for (int column = 0; column < console::kColumns; ++column) {
      const bool ink = column < 10 + (line * 7) % 60 && (line * 31 + column * 17) % 5 != 0;
      display.cells[static_cast<std::size_t>(row * console::kColumns + column)] = {
          static_cast<std::uint8_t>(ink ? 'a' + (line + column) % 26 : ' '), static_cast<console::Attribute>(0x17 + line % 3)};
    }
  };
  for (int row = 0; row < console::kRows; ++row)
    for (int column = 0; column < console::kColumns; ++column)
      display.cells[static_cast<std::size_t>(row * console::kColumns + column)] = {
          static_cast<std::uint8_t>(row < kTop || row > kBottom ? 0xB1 : ' '), 0x4E};
  int first = 0;  // the article's line at the window's top
  for (int row = kTop; row <= kBottom; ++row) textLine(row, first + row - kTop);
  renderer.Frame(display);
  screen.Feed("\x1b[27;1HBELOW THE SCREEN");
  const int steps[] = {1, 1, 3, 1, -1, -2, 5, -1, 1};
  for (int step : steps) {
    first += step;
    for (int row = kTop; row <= kBottom; ++row) textLine(row, first + row - kTop);
    const std::size_t before = tee.stream.size();
    renderer.Frame(display);
    const std::string frame = tee.stream.substr(before);
    ASSERT_EQ(screen.Differences(display), "") << "scrolled by " << step;
    EXPECT_NE(frame.find(step > 0 ? "M" : "L"), std::string::npos) << "scrolled by " << step;
    // The lines that came in, drawn whole, and the band's move: well
    // under the window's twenty rows.
    const int incoming = step > 0 ? step : -step;
    EXPECT_LT(frame.size(), static_cast<std::size_t>(incoming * 120 + 60)) << "scrolled by " << step;
  }
  std::string below;
  for (int column = 0; column < 16; ++column) below.push_back(static_cast<char>(screen.terminal().GlyphAt(26, column)));
  EXPECT_EQ(below, "BELOW THE SCREEN");
  EXPECT_EQ(screen.terminal().linesScrolledOff, 0);
  EXPECT_EQ(Unexpected(tee.stream), "");
}

// A link that carried a frame only up to one of its rows: the rows from
// there on still show what they showed, so the next frame draws just the
// changes they missed, and the caller's screen ends right.
TEST(AnsiBbsRenderer, AFrameCutAtARowLeavesTheRowsItNeverSentAsTheyWere) {
  CallerScreen screen;
  struct Capture final : console::terminal::ByteSink {
    void Write(const char* bytes, std::size_t count) override { last.assign(bytes, count); }
    std::string last;
  } capture;
  Renderer renderer(capture, console::terminal::ColourMode::Ansi16);
  renderer.SetAnsiBbs();
  Display display = DefaultDisplay();
  for (int row = 0; row < console::kRows; ++row)
    for (int column = 0; column < console::kColumns; ++column)
      display.cells[static_cast<std::size_t>(row * console::kColumns + column)] = {
          static_cast<std::uint8_t>('A' + (row + column) % 26), 0x1F};
  renderer.Frame(display);
  screen.Feed(capture.last);

  const int changedRows[] = {3, 10, 20};
  for (int row : changedRows)
    for (int column = 30; column < 34; ++column)
      display.cells[static_cast<std::size_t>(row * console::kColumns + column)] = {'#', 0x1E};
  renderer.Frame(display);
  ASSERT_EQ(renderer.lastFrameRowCount(), 3);
  const std::size_t cut = renderer.lastFrameRows()[1].offset;  // row 10's start
  const std::size_t missed = capture.last.size() - cut;
  screen.Feed(capture.last.substr(0, cut));
  renderer.CutLastFrame(cut);

  renderer.Frame(display);
  screen.Feed(capture.last);
  EXPECT_EQ(screen.Differences(display), "");
  // Rows 10 and 20 again, their four cells each: about what was cut (the
  // pen and the cursor are stated afresh), not two rows drawn whole.
  EXPECT_LE(capture.last.size(), missed + 24);
}

TEST(AnsiBbsRenderer, GlyphsATerminalWouldActOnGoAsLookAlikes) {
  CallerScreen screen;
  Tee tee(screen);
  Renderer renderer(tee, console::terminal::ColourMode::Ansi16);
  renderer.SetAnsiBbs();
  Display display = DefaultDisplay();
  const std::uint8_t glyphs[] = {0x07, 0x08, 0x0A, 0x0D, 0x10, 0x11, 0x1A, 0x1B, 0x7F};
  for (std::size_t n = 0; n < sizeof glyphs; ++n) display.cells[n] = {glyphs[n], 0x07};
  renderer.Frame(display);
  EXPECT_EQ(Unexpected(tee.stream), "");
  std::string shown;
  for (int column = 0; column < 9; ++column) {
    const char32_t glyph = screen.terminal().GlyphAt(0, column);
    shown.push_back(glyph < 0x80 ? static_cast<char>(glyph) : '#');
  }
  EXPECT_EQ(shown, "###d><><^");
  EXPECT_EQ(screen.terminal().Cursor().row, 0) << "no line feed or carriage return was taken";
}

}  // namespace
}  // namespace door_test
