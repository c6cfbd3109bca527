// The user's own terminal colours: reading the terminal's replies to the
// colour queries, darkening them as the emulated DAC fades, and the
// sequences that ask for, set and give them back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "console/cell.h"

namespace console::terminal {

// A colour as terminals report it: 16 bits a component.
struct Rgb16 {
  std::uint16_t red = 0, green = 0, blue = 0;
  friend constexpr bool operator==(const Rgb16&, const Rgb16&) = default;
};

// The colours the fade darkens: the terminal's palette entries 0-15 (ANSI
// order), then its default text and background colours.
inline constexpr int kForegroundSlot = 16;
inline constexpr int kBackgroundSlot = 17;
inline constexpr int kUserColourCount = 18;
using UserColours = std::array<Rgb16, kUserColourCount>;

struct ColourReport {
  int slot;  // 0-255 a palette entry, or kForegroundSlot / kBackgroundSlot
  Rgb16 colour;
  friend constexpr bool operator==(const ColourReport&, const ColourReport&) = default;
};

// The body of an OSC reply (between ESC ] and its terminator):
// "4;n;rgb:R/G/B", "10;rgb:R/G/B" or "11;rgb:R/G/B", each component of 1 to
// 4 hex digits. Anything else is no report.
std::optional<ColourReport> ParseColourReport(std::string_view body);

// The user's colours as the fade shows them: each palette entry scaled by
// how far the DAC entry of its text colour has come down from the default
// palette (never brightened), the default text colour following colour 7
// and the background colour 0. A colour black by default follows white (15).
UserColours FadedColours(const UserColours& found, const Dac& dac);

// True while the program has shown nothing: every cell a blank glyph on
// black.
bool ShowsNothing(const Display& display);

// Whether the colour queries may be sent to a terminal of type `term`
// (null: unset). The Linux console would print them as text.
bool MayAskColours(const char* term);

// The queries for all 18 colours, as one string.
std::string_view ColourQueries();

// Sets the terminal's colours to `colours`; returns the count written
// (0 when `size` is too small). kColourSetsSize is always enough.
inline constexpr std::size_t kColourSetsSize = 640;
std::size_t FormatColourSets(const UserColours& colours, char* out, std::size_t size);
// The same for the first `count` colours alone (16: the palette entries).
std::size_t FormatColourSets(const UserColours& colours, int count, char* out, std::size_t size);

}  // namespace console::terminal
