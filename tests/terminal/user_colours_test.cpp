/*
 * Checks that a terminal user's own colours darken in step with the PC palette, and that the
 * escape sequences which set or query those colours pass through the key decoder without turning
 * into key presses. The fade tests feed a fixture theme and a default, faded or hand-edited DAC to
 * one function and compare whole themes or single slots. The sequence tests send formatted bytes
 * through a decoder into a collector, which stores colours by slot and counts key events. Two
 * table tests cover when a display counts as empty and which terminal names may be queried.
 */
#include "terminal/user_colours.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "terminal/colour.h"
#include "terminal/key_decoder.h"
#include "user_colour_fixtures.h"

namespace console::terminal {
namespace {

using fixtures::FadedDac;
using fixtures::Theme;

// Multiplies before dividing, so only the final result is truncated: 42511 at 93 of 189 gives
// 20918. The comparisons are exact, so the tested code has to round down in the same way.
Rgb16 Times(Rgb16 colour, unsigned part, unsigned whole) {
  auto scale = [&](std::uint16_t v) { return static_cast<std::uint16_t>(v * part / whole); };
  return {scale(colour.red), scale(colour.green), scale(colour.blue)};
}

TEST(FadedColours, DefaultPaletteLeavesTheUsersColoursAsFound) {
  EXPECT_EQ(FadedColours(Theme(), DefaultDac()), Theme());
}

// DAC components go no higher than 63, so 64 passes bring each of them to 0.
TEST(FadedColours, FullyFadedPaletteMakesEveryColourBlack) {
  for (const Rgb16& colour : FadedColours(Theme(), FadedDac(64))) EXPECT_EQ(colour, Rgb16{});
}

TEST(FadedColours, HalfwayWhiteAndItsFollowersDarkenByWhitesRatio) {
  const UserColours found = Theme();
  // The fractions below are sums over three components: 3 * (63 - 32) = 93 of 3 * 63 = 189, and 3
  // * (42 - 32) = 30 of 3 * 42 = 126.
  const UserColours faded = FadedColours(found, FadedDac(32));
  // White (63, 63, 63) is at 31 of 63; black (0, 0, 0) cannot show how
  // far the fade has come, so it and the background follow white.
  EXPECT_EQ(faded[15], Times(found[15], 93, 189));
  EXPECT_EQ(faded[0], Times(found[0], 93, 189));
  EXPECT_EQ(faded[kBackgroundSlot], Times(found[kBackgroundSlot], 93, 189));
  // Light grey (42, 42, 42) is at 10 of 42, and the text colour follows it.
  EXPECT_EQ(faded[7], Times(found[7], 30, 126));
  EXPECT_EQ(faded[kForegroundSlot], Times(found[kForegroundSlot], 30, 126));
}

TEST(FadedColours, EachTerminalEntryFollowsThePcColourItShows) {
  // Only PC blue (DAC entry 1) goes dark; the terminal shows PC blue
  // through its entry 4, and PC red (entry 4) through its entry 1.
  Dac dac = DefaultDac();
  dac[1] = {};
  const UserColours found = Theme();
  const UserColours faded = FadedColours(found, dac);
  for (int slot = 0; slot < kUserColourCount; ++slot) {
    const auto at = static_cast<std::size_t>(slot);
    // Using the slot number directly as the DAC entry would darken slot 1 here instead.
    if (slot == 4) EXPECT_EQ(faded[at], Rgb16{}) << slot;
    else EXPECT_EQ(faded[at], found[at]) << slot;
  }
}

TEST(FadedColours, ABrighterDacNeverBrightensTheUsersColours) {
  Dac dac = DefaultDac();
  // Light grey rises from 42 to 63; an uncapped ratio of 1.5 would take slot 7's green from 48063
  // past the 16-bit range.
  for (DacColour& c : dac) c = {63, 63, 63};
  EXPECT_EQ(FadedColours(Theme(), dac), Theme());
}

TEST(ShowsNothing, OnlyBlanksOnBlackCountAsNothing) {
  struct Case {
    Cell cell;
    bool nothing;
  };
  // Bit 7 of the attribute does not count as background (0x8F), while a solid block counts as
  // content even in black on black.
  const Case cases[] = {
      {{0x20, 0x07}, true}, {{0x00, 0x07}, true}, {{0xFF, 0x0F}, true}, {{0x20, 0x8F}, true},
      {{'A', 0x07}, false}, {{0x20, 0x17}, false}, {{0xDB, 0x00}, false}, {{0x20, 0x70}, false},
  };
  for (const Case& c : cases) {
    Display display;
    EXPECT_TRUE(ShowsNothing(display));
    // The last cell of the screen, so a scan that stops early misses it.
    display.At(24, 79) = c.cell;
    EXPECT_EQ(ShowsNothing(display), c.nothing)
        << int{c.cell.character} << " " << int{c.cell.attribute};
  }
}

TEST(MayAskColours, NotTheLinuxConsoleNorADumbTerminal) {
  struct Case {
    const char* term;
    bool ask;
  };
  const Case cases[] = {{"xterm-256color", true}, {"tmux-256color", true}, {"vt220", true},
                        {"linux", false},         {"linux-16color", false}, {"dumb", false},
                        {"", false},              {nullptr, false}};
  for (const Case& c : cases) EXPECT_EQ(MayAskColours(c.term), c.ask) << (c.term ? c.term : "(unset)");
}

// Collects what the decoder reports.
class Reports : public KeyEvents {
 public:
  void Byte(std::uint8_t) override { ++keys; }
  void Break() override { ++keys; }
  void Suspend() override { ++keys; }
  void ColourReported(const ColourReport& report) override {
    // Returns from the callback on failure, before the slot is used as an index.
    ASSERT_LT(report.slot, kUserColourCount);
    colours[static_cast<std::size_t>(report.slot)] = report.colour;
    reported |= 1u << report.slot;
  }
  UserColours colours{};
  unsigned reported = 0;
  int keys = 0;
};

void Feed(KeyDecoder& decoder, std::string_view bytes, KeyEvents& out) {
  decoder.Feed(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), TimePoint{}, out);
}

TEST(ColourSets, AreReadBackAsTheSameColours) {
  // What we set is what a terminal would report: the same 18 sequences.
  char sets[kColourSetsSize];
  const std::size_t length = FormatColourSets(Theme(), sets, sizeof sets);
  // Zero means nothing was formatted.
  ASSERT_GT(length, 0u);
  KeyDecoder decoder;
  Reports reports;
  Feed(decoder, {sets, length}, reports);
  // One bit per slot: all 18 must have reported.
  EXPECT_EQ(reports.reported, (1u << kUserColourCount) - 1);
  EXPECT_EQ(reports.colours, Theme());
  EXPECT_EQ(reports.keys, 0);
}

// The 18 sequences need more than 100 bytes; the result is 0, not the length of a partial set.
TEST(ColourSets, ATooSmallBufferGetsNothing) {
  char sets[100];
  EXPECT_EQ(FormatColourSets(Theme(), sets, sizeof sets), 0u);
}

TEST(ColourQueries, AskForEverySlotOnceAndAreNoKeys) {
  const std::string_view queries = ColourQueries();
  for (int index = 0; index < 16; ++index) {
    const std::string query = "\x1b]4;" + std::to_string(index) + ";?\x1b\\";
    EXPECT_NE(queries.find(query), std::string_view::npos) << index;
  }
  // Codes 10 and 11 ask for the default text and background colours, which lie outside the 16
  // numbered entries.
  EXPECT_NE(queries.find("\x1b]10;?\x1b\\"), std::string_view::npos);
  EXPECT_NE(queries.find("\x1b]11;?\x1b\\"), std::string_view::npos);
  // A terminal that echoes them back gives no keys and no colours.
  KeyDecoder decoder;
  Reports reports;
  Feed(decoder, queries, reports);
  EXPECT_EQ(reports.keys, 0);
  EXPECT_EQ(reports.reported, 0u);
}

}  // namespace
}  // namespace console::terminal
