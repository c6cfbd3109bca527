// The palette a mode set loads. Entries 0-63 hold the 64 EGA colours that
// text mode shows (index bits: 0 blue, 1 green, 2 red at two thirds, 3 blue,
// 4 green, 5 red at one third), so colour 6 (entry 20) is brown and colours
// 8-15 are entries 56-63. The entries above 63 are those of the 256-colour
// table: the rest of its hue ramps, then black.
#include <array>
#include <cstdint>

#include "console/cell.h"

namespace console {
namespace {

constexpr DacColour EgaColour(int index) {
  auto level = [index](int highBit, int lowBit) {
    return static_cast<std::uint8_t>(((index >> highBit) & 1) * 0x2A + ((index >> lowBit) & 1) * 0x15);
  };
  return {level(2, 5), level(1, 4), level(0, 3)};
}

// The 256-colour table's nine ramps of 24 hues each: three brightnesses,
// each at three saturations, given by five levels from floor to peak.
constexpr std::array<std::array<std::uint8_t, 5>, 9> kRampLevels = {{
    {0x00, 0x10, 0x1F, 0x2F, 0x3F},
    {0x1F, 0x27, 0x2F, 0x37, 0x3F},
    {0x2D, 0x31, 0x36, 0x3A, 0x3F},
    {0x00, 0x07, 0x0E, 0x15, 0x1C},
    {0x0E, 0x11, 0x15, 0x18, 0x1C},
    {0x14, 0x16, 0x18, 0x1A, 0x1C},
    {0x00, 0x04, 0x08, 0x0C, 0x10},
    {0x08, 0x0A, 0x0C, 0x0E, 0x10},
    {0x0B, 0x0C, 0x0D, 0x0F, 0x10},
}};

// Hue h of a ramp goes blue, magenta, red, yellow, green, cyan and back.
constexpr DacColour RampColour(const std::array<std::uint8_t, 5>& l, int hue) {
  const int step = hue % 4;
  switch (hue / 4) {
    case 0: return {l[step], l[0], l[4]};
    case 1: return {l[4], l[0], l[4 - step]};
    case 2: return {l[4], l[step], l[0]};
    case 3: return {l[4 - step], l[4], l[0]};
    case 4: return {l[0], l[4], l[step]};
    default: return {l[0], l[4 - step], l[4]};
  }
}

constexpr Dac MakeDefaultDac() {
  Dac dac{};
  // The ramps from entry 32 on; 248-255 stay black. (The table's own
  // 16 colours and 16 greys below them lie under text mode's 64.)
  for (int ramp = 0; ramp < 9; ++ramp) {
    for (int hue = 0; hue < 24; ++hue) dac[32 + ramp * 24 + hue] = RampColour(kRampLevels[ramp], hue);
  }
  // Text mode's own 64 colours over the first 64 entries.
  for (int i = 0; i < 64; ++i) dac[i] = EgaColour(i);
  return dac;
}

constexpr Dac kDefaultDac = MakeDefaultDac();

static_assert(kDefaultDac[20] == DacColour{0x2A, 0x15, 0x00}, "colour 6 is brown");
static_assert(kDefaultDac[56] == DacColour{0x15, 0x15, 0x15}, "colour 8 is dark grey");
static_assert(kDefaultDac[63] == DacColour{0x3F, 0x3F, 0x3F}, "colour 15 is white");
static_assert(kDefaultDac[64] == DacColour{0x3F, 0x1F, 0x1F}, "the ramps go on above 63");
static_assert(kDefaultDac[255] == DacColour{}, "the table ends in black");

}  // namespace

const Dac& DefaultDac() { return kDefaultDac; }

}  // namespace console
