/*
 * Turns a terminal's colour replies into 16-bit colours, and colours back into the escape
 * sequences that set them. The Take helpers each consume a piece from the front of a view, and
 * ParseColourReport chains them, refusing the reply at the first piece that does not fit.
 * FadedColours works between the two, darkening reported colours by how far the emulated DAC has
 * fallen from its defaults.
 */
#include "terminal/user_colours.h"

#include <cstdio>

#include "console/hex_digit.h"
#include "terminal/colour.h"
#include "terminal/shown_cell.h"

namespace console::terminal {
namespace {

using console::HexDigit;

// Reads a decimal number of up to three digits at the front of `text`.
std::optional<int> TakeNumber(std::string_view& text) {
  int value = 0;
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
    // A fourth digit refuses the number, so 1234 is not read as 123 with 4 left over. The text is
    // shortened only on success.
    if (digits == 3) return std::nullopt;
    value = value * 10 + (text[digits] - '0');
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  text.remove_prefix(digits);
  return value;
}

bool TakePrefix(std::string_view& text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

// One component of 1-4 hex digits, scaled to 16 bits as X11 does (f is ffff).
std::optional<std::uint16_t> TakeComponent(std::string_view& text) {
  std::uint32_t value = 0;
  std::size_t digits = 0;
  while (digits < text.size() && HexDigit(text[digits]) >= 0) {
    if (digits == 4) return std::nullopt;
    value = value * 16 + static_cast<std::uint32_t>(HexDigit(text[digits]));
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  text.remove_prefix(digits);
  // The largest value of this many digits becomes FFFFh: 80 gives 128 * 65535 / 255 = 32896, which
  // is 8080h. With four digits the product is at most 65535 * 65535, which still fits 32 unsigned
  // bits.
  const std::uint32_t max = (1u << (4 * digits)) - 1;
  return static_cast<std::uint16_t>(value * 0xFFFFu / max);
}

std::optional<Rgb16> TakeRgb(std::string_view text) {
  if (!TakePrefix(text, "rgb:")) return std::nullopt;
  std::optional<std::uint16_t> red = TakeComponent(text);
  if (!red || !TakePrefix(text, "/")) return std::nullopt;
  std::optional<std::uint16_t> green = TakeComponent(text);
  if (!green || !TakePrefix(text, "/")) return std::nullopt;
  std::optional<std::uint16_t> blue = TakeComponent(text);
  // Anything left after blue refuses the reply, so the body must come without its terminator.
  if (!blue || !text.empty()) return std::nullopt;
  return Rgb16{*red, *green, *blue};
}

// Each fraction that reaches Scaled has a whole above zero and a part no larger than it, so
// scaling never brightens.
struct Ratio {
  std::uint32_t part, whole;
};

// How far a DAC entry stands from its default: the sum of its components
// over the default's, at most 1. Null for a default of black.
std::optional<Ratio> Brightness(DacColour now, DacColour found) {
  const std::uint32_t whole = found.red + found.green + found.blue;
  if (whole == 0) return std::nullopt;
  const std::uint32_t part = (now.red & 0x3Fu) + (now.green & 0x3Fu) + (now.blue & 0x3Fu);
  return Ratio{part < whole ? part : whole, whole};
}

Rgb16 Scaled(Rgb16 colour, Ratio ratio) {
  auto scale = [&](std::uint16_t value) {
    // Multiplying first matters, as part / whole alone would be cut to 0: FFFFh at 63/126 gives
    // 32767.
    return static_cast<std::uint16_t>(value * ratio.part / ratio.whole);
  };
  return {scale(colour.red), scale(colour.green), scale(colour.blue)};
}

}  // namespace

std::optional<ColourReport> ParseColourReport(std::string_view body) {
  std::optional<int> code = TakeNumber(body);
  if (!code || !TakePrefix(body, ";")) return std::nullopt;
  int slot;
  if (*code == 4) {
    // In 4;1;rgb:... the 1 is the palette entry; 4;rgb:... is refused, since TakeNumber finds no
    // digit there.
    std::optional<int> index = TakeNumber(body);
    if (!index || *index > 255 || !TakePrefix(body, ";")) return std::nullopt;
    slot = *index;
  } else if (*code == 10) {
    slot = kForegroundSlot;
  } else if (*code == 11) {
    slot = kBackgroundSlot;
  } else {
    return std::nullopt;
  }
  std::optional<Rgb16> colour = TakeRgb(body);
  if (!colour) return std::nullopt;
  return ColourReport{slot, *colour};
}

UserColours FadedColours(const UserColours& found, const Dac& dac) {
  const Dac& defaults = DefaultDac();
  // The terminal's palette entry n shows PC text colour PcToAnsi(n).
  auto ratioOf = [&](int pcColour) {
    const int index = kTextColourDacIndex[static_cast<std::size_t>(pcColour)];
    return Brightness(dac[index], defaults[index]);
  };
  // A colour whose default is black has no ratio of its own and follows bright white. If that has
  // none either, 1/1 leaves the colour as it is and keeps a zero divisor out of Scaled.
  const Ratio white = ratioOf(15).value_or(Ratio{1, 1});
  std::array<Ratio, 16> ratios{};
  for (int pc = 0; pc < 16; ++pc) ratios[static_cast<std::size_t>(pc)] = ratioOf(pc).value_or(white);

  UserColours faded{};
  // The found colours are in the terminal's order and the ratios in the PC's, so each index is
  // translated before the lookup.
  for (int ansi = 0; ansi < 16; ++ansi)
    faded[static_cast<std::size_t>(ansi)] =
        Scaled(found[static_cast<std::size_t>(ansi)], ratios[static_cast<std::size_t>(PcToAnsi(ansi))]);
  faded[kForegroundSlot] = Scaled(found[kForegroundSlot], ratios[7]);
  faded[kBackgroundSlot] = Scaled(found[kBackgroundSlot], ratios[0]);
  return faded;
}

bool ShowsNothing(const Display& display) {
  for (const Cell& cell : display.cells) {
    // A blank character still shows through a background other than colour 0: attribute 17h leaves
    // 10h under the mask and counts as something, 07h does not.
    if (!LooksEmpty(cell.character) || (cell.attribute & 0x70) != 0) return false;
  }
  return true;
}

bool MayAskColours(const char* term) {
  // Tested first because a string_view must not be built from a null pointer.
  if (term == nullptr) return false;
  const std::string_view name = term;
  return !name.empty() && name != "dumb" && !name.starts_with("linux");
}

std::string_view ColourQueries() {
  static constexpr std::string_view kQueries =
      "\x1b]10;?\x1b\\\x1b]11;?\x1b\\"
      "\x1b]4;0;?\x1b\\\x1b]4;1;?\x1b\\\x1b]4;2;?\x1b\\\x1b]4;3;?\x1b\\"
      "\x1b]4;4;?\x1b\\\x1b]4;5;?\x1b\\\x1b]4;6;?\x1b\\\x1b]4;7;?\x1b\\"
      "\x1b]4;8;?\x1b\\\x1b]4;9;?\x1b\\\x1b]4;10;?\x1b\\\x1b]4;11;?\x1b\\"
      "\x1b]4;12;?\x1b\\\x1b]4;13;?\x1b\\\x1b]4;14;?\x1b\\\x1b]4;15;?\x1b\\";
  return kQueries;
}

std::size_t FormatColourSets(const UserColours& colours, char* out, std::size_t size) {
  return FormatColourSets(colours, kUserColourCount, out, size);
}

std::size_t FormatColourSets(const UserColours& colours, int count, char* out, std::size_t size) {
  std::size_t length = 0;
  for (int slot = 0; slot < count && slot < kUserColourCount; ++slot) {
    const Rgb16& c = colours[static_cast<std::size_t>(slot)];
    char prefix[8];
    if (slot < 16) std::snprintf(prefix, sizeof prefix, "4;%d", slot);
    else std::snprintf(prefix, sizeof prefix, "%d", slot == kForegroundSlot ? 10 : 11);
    const int written = std::snprintf(out + length, size - length, "\x1b]%s;rgb:%04x/%04x/%04x\x1b\\",
                                      prefix, c.red, c.green, c.blue);
    // snprintf returns the length it needed without the NUL, so a result equal to the space left
    // was already cut short. Returning 0 then keeps the caller from sending half a sequence.
    if (written < 0 || static_cast<std::size_t>(written) >= size - length) return 0;
    length += static_cast<std::size_t>(written);
  }
  return length;
}

}  // namespace console::terminal
