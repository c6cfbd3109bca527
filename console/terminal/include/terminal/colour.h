// The colours the user sees: a cell's attribute through the DAC, as VGA
// text mode shows it, then fitted to what the terminal can show.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/cell.h"

namespace console::terminal {

struct Rgb {
  std::uint8_t red = 0, green = 0, blue = 0;
  friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};

enum class ColourMode { Ansi16, Palette256, TrueColour };

// COLORTERM truecolor/24bit: 24-bit; TERM containing 256color: 256 colours;
// anything else: the 16 ANSI colours. Null pointers count as unset.
ColourMode DetectColourMode(const char* term, const char* colorTerm);

// What the terminal repeats on ESC [ n b (REP), where REP costs it no more
// than the glyphs written out: any glyph in foot and kitty; only ASCII in a
// tmux pane (TMUX set, or TERM tmux*: tmux 3.3 repeats nothing after a
// UTF-8 character). xterm itself (it sets XTERM_VERSION) repeats any glyph
// but draws each repeated one on its own, several times the cost of the
// glyphs: it gets none. Other terminals that call themselves xterm do not
// all have it. Null pointers count as unset.
enum class Repeat { None, Ascii, Any };
Repeat DetectRepeat(const char* term, const char* tmux, const char* xtermVersion);

// A DAC component (0-63) as 8 bits, 63 giving 255.
constexpr std::uint8_t Expand6To8(std::uint8_t value) {
  value &= 0x3F;
  return static_cast<std::uint8_t>((value << 2) | (value >> 4));
}

Rgb DacRgb(const Dac& dac, int textColour);  // text colour 0-15 through the DAC

// What one cell looks like.
struct CellLook {
  std::uint8_t glyph;  // code page 437
  Rgb foreground, background;
  bool blink;
};

CellLook Look(const Display& display, Cell cell);

// The nearest colour of xterm's 256-colour palette, from entries 16-255
// only (the first 16 are whatever the user's theme makes them).
std::uint8_t Nearest256(Rgb colour);
Rgb Xterm256Rgb(int index);

// The nearest of the 16 standard VGA text colours, in PC order (0 black,
// 1 blue, ... 15 white), and its ANSI colour number (0 black, 1 red, ...).
int NearestPcColour(Rgb colour);
Rgb StandardPcRgb(int pcColour);
constexpr int PcToAnsi(int pcColour) {
  constexpr int kOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // PC blue is ANSI 4, and so on
  return kOrder[pcColour & 7] + (pcColour & 8);
}

// A colour as the terminal is told it in `mode`: 24-bit RGB, a palette
// index or a PC colour number.
std::uint32_t ColourCode(ColourMode mode, Rgb colour);

// Writes the SGR parameters for a colour code ("38;2;r;g;b", "48;5;n",
// "94", ...) to `out` (at least 20 bytes); returns the count.
std::size_t FormatColour(ColourMode mode, bool foreground, std::uint32_t code, char* out);

// The parts of the pen one SGR sequence sets, and their values.
struct PenChange {
  bool setBlink = false, blink = false;
  bool setForeground = false, setBackground = false;
  std::uint32_t foreground = 0, background = 0;  // colour codes
};
inline constexpr std::size_t kMaxPenChangeSize = 64;

// Writes `change` as one SGR sequence ("\x1b[5;94;40m": blink, foreground,
// background, each only when set) to `out` (at least kMaxPenChangeSize
// bytes); returns the count, 0 when nothing is set.
std::size_t FormatPenChange(ColourMode mode, const PenChange& change, char* out);

}  // namespace console::terminal
