/*
 * Checks the exact bytes FinalScreen writes for small painted screens. Each table entry pairs a
 * paint function and a colour mode with the expected output, and a single test runs them all on a
 * fresh Display. The entries cover where the output stops, how colours are written and how glyphs
 * become UTF-8.
 */
#include "screen_text.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace console::terminal {
namespace {

std::string Repeat(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

struct FinalCase {
  const char* name;
  void (*paint)(Display&);
  ColourMode mode;
  // Compared byte for byte, escape sequences included. DAC levels 0 to 63 scale to 0 to 255, so
  // {63, 0, 32} is expected as 255;0;130.
  std::string expected;
};

void Put(Display& d, int row, int column, const char* text, Attribute attribute) {
  // Ends at the zero byte, so glyph 00h cannot be painted this way; the text must fit in the row
  // from the given column.
  for (int i = 0; text[i] != 0; ++i)
    d.At(row, column + i) = {static_cast<std::uint8_t>(text[i]), attribute};
}

// What stays on the main screen: rows down to the last non-blank one or
// to the row above the cursor; 07h on black in the terminal's own colours.
const FinalCase kFinalCases[] = {
    {"PlainTextInDefaultColours",
     [](Display& d) { Put(d, 0, 0, "bye", 0x07); d.cursorRow = 1; }, ColourMode::Ansi16,
     "bye\r\n\x1b[0m"},
    {"ColoursAndTrailingBlanksCut",
     [](Display& d) { Put(d, 0, 0, "A", 0x1E); Put(d, 0, 1, "   ", 0x07); d.cursorRow = 0; },
     ColourMode::Ansi16, "\x1b[93;44mA\x1b[0m\r\n\x1b[0m"},
    {"TrueColourFromTheDac",
     [](Display& d) { Put(d, 0, 0, "x", 0x0C); d.dac[60] = {63, 0, 32}; }, ColourMode::TrueColour,
     "\x1b[38;2;255;0;130mx\x1b[0m\r\n\x1b[0m"},
    {"BlinkShowsAsBlink",
     [](Display& d) { Put(d, 0, 0, "!", 0x87); }, ColourMode::Ansi16, "\x1b[5m!\x1b[0m\r\n\x1b[0m"},
    {"NothingForABlankScreenWithTheCursorOnTop", [](Display&) {}, ColourMode::Ansi16, "\x1b[0m"},
    {"BlankRowsDownToTheCursor", [](Display& d) { d.cursorRow = 3; }, ColourMode::Ansi16,
     "\r\n\r\n\r\n\x1b[0m"},
    {"AColouredBlankIsNotBlank",
     [](Display& d) { d.At(1, 2) = {' ', 0x10}; }, ColourMode::Ansi16,
     "\r\n  \x1b[44m \x1b[0m\r\n\x1b[0m"},
    {"GlyphsAsUtf8",
     [](Display& d) { Put(d, 0, 0, "\xC9\xCD\x01", 0x07); }, ColourMode::Ansi16,
     "\u2554\u2550\u263A\r\n\x1b[0m"},
    {"LastRowAndCursorBelowTheScreen",
     [](Display& d) { Put(d, 24, 79, "z", 0x07); d.cursorRow = 25; }, ColourMode::Ansi16,
     Repeat("\r\n", 24) + std::string(79, ' ') + "z\r\n\x1b[0m"},
};

TEST(FinalScreen, LeavesWhatThePcWouldHaveLeftVisible) {
  for (const FinalCase& c : kFinalCases) {
    Display display;
    display.dac = DefaultDac();
    // Set before paint, so a case can override it: cursorRow 3 on a blank screen gives three line
    // ends.
    display.cursorRow = 0;
    c.paint(display);
    std::array<char, kFinalScreenSize> out{};
    const std::size_t length = FinalScreen(display, c.mode, out.data(), out.size());
    // Uses the returned length, so missing or extra bytes at the end fail too.
    EXPECT_EQ(std::string(out.data(), length), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace console::terminal
