/*
 * Turns colours from the emulated DAC into codes for one of three colour modes, and those codes
 * into SGR escape text. A text colour goes through DacRgb to 8-bit RGB, ColourCode fits that to
 * the mode, and FormatColour or FormatPenChange writes the result. A code only has meaning
 * together with the mode that made it, so the same mode must be passed at both ends. The functions
 * share nothing but constant tables, and the writers neither check the room in the buffer nor end
 * the text with a null.
 */
#include "terminal/colour.h"

#include <array>
#include <cstring>
#include <string_view>

#include "terminal/decimal.h"
#include "terminal/shown_cell.h"

namespace console::terminal {
namespace {

// Squared distance, enough for comparing; at most 3 * 255 * 255 = 195075, so an int holds it.
int Distance(Rgb a, Rgb b) {
  int dr = a.red - b.red, dg = a.green - b.green, db = a.blue - b.blue;
  return dr * dr + dg * dg + db * db;
}

constexpr std::array<std::uint8_t, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

// The cube step nearest to an 8-bit value (the midpoints are 48, 115, 155, ...).
int NearestCubeStep(int value) {
  if (value < 48) return 0;
  if (value < 115) return 1;
  // From 115 up the levels lie 40 apart, so 115 gives 2 (level 135) and 155 gives 3 (level 175).
  return (value - 35) / 40;
}

constexpr std::array<Rgb, 16> kStandardPc = {{
    {0, 0, 0},      {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
    {170, 0, 0},    {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
    {85, 85, 85},   {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
    {255, 85, 85},  {255, 85, 255},  {255, 255, 85},  {255, 255, 255},
}};

bool Contains(const char* text, const char* part) {
  return text != nullptr && std::strstr(text, part) != nullptr;
}

}  // namespace

ColourMode DetectColourMode(const char* term, const char* colorTerm) {
  // An exact match here wins over the terminal type; null or unmatched values fall through to the
  // 16 colours.
  if (colorTerm != nullptr &&
      (std::strcmp(colorTerm, "truecolor") == 0 || std::strcmp(colorTerm, "24bit") == 0))
    return ColourMode::TrueColour;
  if (Contains(term, "256color")) return ColourMode::Palette256;
  return ColourMode::Ansi16;
}

Repeat DetectRepeat(const char* term, const char* tmux, const char* xtermVersion) {
  const std::string_view name = term != nullptr ? term : "";
  // Tested first because programs inside tmux can inherit the outer terminal's variables, and it
  // is tmux that reads the output.
  if ((tmux != nullptr && *tmux != 0) || name.starts_with("tmux")) return Repeat::Ascii;
  // xterm repeats any glyph, but draws each repeated one as a text run of
  // its own: REP costs it about 3.5 times the glyphs written out.
  if (xtermVersion != nullptr && *xtermVersion != 0) return Repeat::None;
  if (name.starts_with("foot") || name == "xterm-kitty") return Repeat::Any;
  return Repeat::None;
}

Rgb DacRgb(const Dac& dac, int textColour) {
  const DacColour& entry = dac[kTextColourDacIndex[textColour & 0x0F]];
  return {Expand6To8(entry.red), Expand6To8(entry.green), Expand6To8(entry.blue)};
}

// Unlike ShowCell, this keeps the glyph and foreground of blank cells.
CellLook Look(const Display& display, Cell cell) {
  const TextColours colours = DecodeAttribute(cell.attribute, display.blinkEnabled);
  return {cell.character, DacRgb(display.dac, colours.foreground), DacRgb(display.dac, colours.background),
          colours.blink};
}

Rgb Xterm256Rgb(int index) {
  // The index is an ANSI number here, so this needs PcToAnsi to be its own inverse on 0-7.
  if (index < 16) return StandardPcRgb(index < 8 ? PcToAnsi(index) : PcToAnsi(index - 8) + 8);
  if (index < 232) {
    // Base-6 digits, red first: index 110 is cube 94, digits 2, 3, 4, so 135, 175, 215.
    int cube = index - 16;
    return {kCubeLevels[cube / 36], kCubeLevels[(cube / 6) % 6], kCubeLevels[cube % 6]};
  }
  auto grey = static_cast<std::uint8_t>(8 + 10 * (index - 232));
  return {grey, grey, grey};
}

// Yields 16-255 only, never the first 16 entries. Grey 128 has cube candidate 102 (level 135) and
// grey candidate 244 (exactly 128), so 244 wins.
std::uint8_t Nearest256(Rgb colour) {
  int r = NearestCubeStep(colour.red), g = NearestCubeStep(colour.green),
      b = NearestCubeStep(colour.blue);
  int cubeIndex = 16 + 36 * r + 6 * g + b;
  // The nearest grey is the one nearest to the mean of the three components.
  int mean = (colour.red + colour.green + colour.blue + 1) / 3;
  int greyStep = mean < 8 ? 0 : (mean - 8 + 5) / 10;
  // The ramp ends at 238 (index 255); a mean of 255 would otherwise give step 25.
  if (greyStep > 23) greyStep = 23;
  int greyIndex = 232 + greyStep;
  // The mean rounds; its neighbour may be nearer by a hair.
  for (int candidate : {greyIndex - 1, greyIndex + 1})
    if (candidate >= 232 && candidate <= 255 &&
        Distance(colour, Xterm256Rgb(candidate)) < Distance(colour, Xterm256Rgb(greyIndex)))
      greyIndex = candidate;
  // On a tie the cube entry is kept.
  bool greyNearer = Distance(colour, Xterm256Rgb(greyIndex)) < Distance(colour, Xterm256Rgb(cubeIndex));
  return static_cast<std::uint8_t>(greyNearer ? greyIndex : cubeIndex);
}

std::uint32_t ColourCode(ColourMode mode, Rgb colour) {
  switch (mode) {
    case ColourMode::TrueColour:
      return (std::uint32_t{colour.red} << 16) | (std::uint32_t{colour.green} << 8) | colour.blue;
    case ColourMode::Palette256: return Nearest256(colour);
    case ColourMode::Ansi16: break;
  }
  // A PC colour number, not an ANSI one; FormatColour does that conversion.
  return static_cast<std::uint32_t>(NearestPcColour(colour));
}

// No printf: the emergency restore of a crash uses it too.
std::size_t FormatColour(ColourMode mode, bool foreground, std::uint32_t code, char* out) {
  // The longest result is 16 bytes, as in 38;2;255;255;255.
  std::size_t count = 0;
  auto number = [&](unsigned value) { count += WriteDecimal(value, out + count); };
  auto text = [&](const char* part) {
    while (*part != 0) out[count++] = *part++;
  };
  switch (mode) {
    case ColourMode::TrueColour:
      text(foreground ? "38;2;" : "48;2;");
      number((code >> 16) & 0xFF);
      text(";");
      number((code >> 8) & 0xFF);
      text(";");
      number(code & 0xFF);
      break;
    case ColourMode::Palette256:
      text(foreground ? "38;5;" : "48;5;");
      number(code & 0xFF);
      break;
    case ColourMode::Ansi16: {
      const int ansi = PcToAnsi(static_cast<int>(code));
      // PC 12 becomes ANSI 9, which gives 91 as foreground and 101 as background.
      const int base = ansi < 8 ? (foreground ? 30 : 40) : (foreground ? 90 : 100);
      number(static_cast<unsigned>(base + (ansi & 7)));
      break;
    }
  }
  return count;
}

std::size_t FormatPenChange(ColourMode mode, const PenChange& change, char* out) {
  // With no parameters the sequence would be ESC [ m, which resets every attribute.
  if (!change.setBlink && !change.setForeground && !change.setBackground) return 0;
  // All three changes in true colour take at most 39 bytes.
  std::size_t count = 0;
  auto text = [&](const char* part) {
    while (*part != 0) out[count++] = *part++;
  };
  text("\x1b[");
  bool first = true;
  auto separate = [&] {
    if (!first) text(";");
    first = false;
  };
  if (change.setBlink) {
    separate();
    text(change.blink ? "5" : "25");
  }
  if (change.setForeground) {
    separate();
    count += FormatColour(mode, true, change.foreground, out + count);
  }
  if (change.setBackground) {
    separate();
    count += FormatColour(mode, false, change.background, out + count);
  }
  text("m");
  return count;
}

Rgb StandardPcRgb(int pcColour) { return kStandardPc[pcColour & 0x0F]; }

int NearestPcColour(Rgb colour) {
  // Measured against the fixed standard palette, not the current DAC; a tie keeps the lower
  // number.
  int best = 0;
  for (int i = 1; i < 16; ++i)
    if (Distance(colour, kStandardPc[i]) < Distance(colour, kStandardPc[best])) best = i;
  return best;
}

}  // namespace console::terminal
