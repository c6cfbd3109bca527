/*
 * Writes the display as lines of text with colour changes between them, in one pass that finds the
 * last row to show and a second that writes each row up to its last visible cell. A colour
 * sequence goes out only where the look changes from the cell before. Each row starts from the
 * terminal's default look and returns to it before its line break, so no colour state passes
 * between rows.
 */
#include "screen_text.h"

#include <cstring>

#include "console/cp437.h"
#include "terminal/shown_cell.h"

namespace console::terminal {
namespace {

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kLightGrey{170, 170, 170};
constexpr std::uint32_t kDefault = 0xFFFFFFFF;  // the terminal's own colour

// Trailing cells that look empty on black are left out of the text.
bool EmptyOnBlack(const CellLook& look) { return LooksEmpty(look.glyph) && look.background == kBlack; }

class Writer {
 public:
  Writer(char* out, std::size_t size) : out_(out), size_(size) {}
  void Add(const char* text, std::size_t count) {
    // What does not fit is dropped. used_ never passes size_, so the subtraction cannot wrap.
    if (count > size_ - used_) count = size_ - used_;
    std::memcpy(out_ + used_, text, count);
    used_ += count;
  }
  void Add(const char* text) { Add(text, std::strlen(text)); }
  std::size_t used() const { return used_; }

 private:
  char* out_;
  std::size_t size_;
  std::size_t used_ = 0;
};

}  // namespace

std::size_t FinalScreen(const Display& display, ColourMode mode, char* out, std::size_t size) {
  Writer writer(out, size);
  int lastRow = -1;
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column)
      if (!EmptyOnBlack(Look(display, display.At(row, column)))) lastRow = row;
  // A cursor on row 5 gives 4, so rows 0 to 4 are written even when blank. On row 0 it gives -1,
  // and an empty display then yields just the closing reset.
  const int aboveCursor = (display.cursorRow < kRows ? display.cursorRow : kRows) - 1;
  if (aboveCursor > lastRow) lastRow = aboveCursor;

  for (int row = 0; row <= lastRow; ++row) {
    int lastColumn = -1;
    for (int column = 0; column < kColumns; ++column)
      if (!EmptyOnBlack(Look(display, display.At(row, column)))) lastColumn = column;
    // Nothing is sent to set this, so the first row counts on the terminal being in its default
    // look already.
    std::uint32_t foreground = kDefault, background = kDefault;
    bool blink = false;
    for (int column = 0; column <= lastColumn; ++column) {
      const CellLook look = Look(display, display.At(row, column));
      const bool onBlack = look.background == kBlack;
      const std::uint32_t wantedBackground = onBlack ? kDefault : ColourCode(mode, look.background);
      const bool blankGlyph = LooksEmpty(look.glyph);
      // A blank shows neither foreground nor blink, so it keeps the current ones and causes no
      // sequence for them. Light grey becomes the default only on black: on another background the
      // terminal's own text colour might not be readable.
      const std::uint32_t wantedForeground =
          blankGlyph ? foreground
          : onBlack && look.foreground == kLightGrey ? kDefault
                                                     : ColourCode(mode, look.foreground);
      const bool wantedBlink = blankGlyph ? blink : look.blink;
      if (wantedForeground != foreground || wantedBackground != background || wantedBlink != blink) {
        // Two bytes of opening, 2 for blink, two separators, two colours of at most 24 and the
        // final m make 55, within the 64.
        char sgr[64] = "\x1b[";
        std::size_t length = 2;
        auto part = [&](const char* text, std::size_t count) {
          // A length above 2 means a parameter is already there: blink on and the default
          // foreground together give 5;39.
          if (length > 2) sgr[length++] = ';';
          std::memcpy(sgr + length, text, count);
          length += count;
        };
        char colour[24];
        if (wantedBlink != blink) part(wantedBlink ? "5" : "25", wantedBlink ? 1 : 2);
        if (wantedForeground != foreground) {
          if (wantedForeground == kDefault) part("39", 2);
          else part(colour, FormatColour(mode, true, wantedForeground, colour));
        }
        if (wantedBackground != background) {
          if (wantedBackground == kDefault) part("49", 2);
          else part(colour, FormatColour(mode, false, wantedBackground, colour));
        }
        sgr[length++] = 'm';
        writer.Add(sgr, length);
        foreground = wantedForeground;
        background = wantedBackground;
        blink = wantedBlink;
      }
      char utf8[4];
      writer.Add(utf8, Cp437ToUtf8(look.glyph, utf8));
    }
    // Before the line break, as a terminal that scrolls there may fill the new line with the
    // current background.
    if (foreground != kDefault || background != kDefault || blink) writer.Add("\x1b[0m");
    writer.Add("\r\n");
  }
  writer.Add("\x1b[0m");
  return writer.used();
}

}  // namespace console::terminal
