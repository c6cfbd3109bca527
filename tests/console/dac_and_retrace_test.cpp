// The VGA palette registers with their auto-advancing index, the default
// palette, and the retrace bit of the 70 Hz frame clock on virtual time.
#include <chrono>
#include <cmath>

#include <gtest/gtest.h>

#include "machine.h"

namespace console_test {
namespace {

using console::DacColour;

// The VGA ports: the index for reading the palette, the index for writing it, the data port both
// share, and the status port whose bit 3 is the vertical retrace.
constexpr std::uint16_t kReadIndex = 0x3C7, kWriteIndex = 0x3C8, kData = 0x3C9, kStatus = 0x3DA;

// Ten bytes from entry 254 fill 254, 255 and, after the wrap, 0. The tenth reaches only the red of
// entry 1, which shows that a byte takes effect at once and does not wait for the full triple.
TEST(Dac, WritesAdvanceAfterBlueAcrossEntriesAndWrapFrom255To0) {
  Machine m;
  m.pc.WritePort(kWriteIndex, 254);
  const std::uint8_t values[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  for (std::uint8_t v : values) m.pc.WritePort(kData, v);
  EXPECT_EQ(m.display().dac[254], (DacColour{1, 2, 3}));
  EXPECT_EQ(m.display().dac[255], (DacColour{4, 5, 6}));
  EXPECT_EQ(m.display().dac[0], (DacColour{7, 8, 9}));
  EXPECT_EQ(m.display().dac[1], (DacColour{10, console::DefaultDac()[1].green, console::DefaultDac()[1].blue}));
}

// A channel has six bits, and larger values are masked, not clamped: 40h becomes 0 and 9Ah becomes
// 1Ah.
TEST(Dac, WrittenValuesKeepTheirLowSixBits) {
  Machine m;
  m.pc.WritePort(kWriteIndex, 30);
  for (std::uint8_t v : {std::uint8_t{0xFF}, std::uint8_t{0x40}, std::uint8_t{0x9A}}) m.pc.WritePort(kData, v);
  EXPECT_EQ(m.display().dac[30], (DacColour{0x3F, 0x00, 0x1A}));
}

// Entry 255 gets values of its own first, so the six reads show both the order of the channels and
// the step on to entry 0.
TEST(Dac, ReadsGiveRedGreenBlueThenTheNextEntryAndWrap) {
  Machine m;
  m.pc.WritePort(kWriteIndex, 255);
  for (std::uint8_t v : {std::uint8_t{40}, std::uint8_t{41}, std::uint8_t{42}}) m.pc.WritePort(kData, v);
  m.pc.WritePort(kReadIndex, 255);
  std::uint8_t read[6];
  for (std::uint8_t& v : read) v = m.pc.ReadPort(kData);
  const DacColour zero = console::DefaultDac()[0];
  EXPECT_EQ((DacColour{read[0], read[1], read[2]}), (DacColour{40, 41, 42}));
  EXPECT_EQ((DacColour{read[3], read[4], read[5]}), zero);
}

// Entry 5 gets only its red before entry 6 is chosen. If the index write did not go back to red,
// the 1 would land in the green of entry 6. The read index, set before all these writes, must
// still point to the red of entry 20.
TEST(Dac, ReadAndWriteIndicesAreSeparateAndAnIndexWriteStartsAtRed) {
  Machine m;
  m.pc.WritePort(kReadIndex, 20);
  m.pc.WritePort(kWriteIndex, 5);
  m.pc.WritePort(kData, 33);  // red of entry 5, then the index is chosen again
  m.pc.WritePort(kWriteIndex, 6);
  for (std::uint8_t v : {std::uint8_t{1}, std::uint8_t{2}, std::uint8_t{3}}) m.pc.WritePort(kData, v);
  const DacColour five = console::DefaultDac()[5];
  EXPECT_EQ(m.display().dac[5], (DacColour{33, five.green, five.blue}));
  EXPECT_EQ(m.display().dac[6], (DacColour{1, 2, 3}));
  EXPECT_EQ(m.pc.ReadPort(kData), console::DefaultDac()[20].red);
  EXPECT_EQ(m.pc.ReadPort(kData), console::DefaultDac()[20].green);
}

// What VGA text mode shows for colours 0-15 through the DAC.
TEST(Dac, DefaultPaletteGivesTheSixteenTextColours) {
  // Channels run from 0 to 63, so 2Ah is two thirds and 15h one third of full. Colour 6 has half
  // the green of its red, which makes it brown and not dark yellow.
  constexpr DacColour kText[16] = {
      {0x00, 0x00, 0x00}, {0x00, 0x00, 0x2A}, {0x00, 0x2A, 0x00}, {0x00, 0x2A, 0x2A},
      {0x2A, 0x00, 0x00}, {0x2A, 0x00, 0x2A}, {0x2A, 0x15, 0x00}, {0x2A, 0x2A, 0x2A},
      {0x15, 0x15, 0x15}, {0x15, 0x15, 0x3F}, {0x15, 0x3F, 0x15}, {0x15, 0x3F, 0x3F},
      {0x3F, 0x15, 0x15}, {0x3F, 0x15, 0x3F}, {0x3F, 0x3F, 0x15}, {0x3F, 0x3F, 0x3F}};
  // A text colour reaches the DAC through an index table, so its number need not be the number of
  // its entry.
  for (int colour = 0; colour < 16; ++colour) {
    EXPECT_EQ(console::DefaultDac()[console::kTextColourDacIndex[static_cast<std::size_t>(colour)]],
              kText[colour])
        << "colour " << colour;
  }
  for (const DacColour& c : console::DefaultDac()) {
    ASSERT_LE(c.red, 63);
    ASSERT_LE(c.green, 63);
    ASSERT_LE(c.blue, 63);
  }
}

// Waits for the start of the next retrace. The first loop leaves a retrace that is already
// running. Without it, a call made during one would return at once, and 64 calls would not take 64
// frames.
void WaitForRetrace(console::Pc& pc) {
  while (pc.ReadPort(kStatus) & 8) {
  }
  while (!(pc.ReadPort(kStatus) & 8)) {
  }
}

std::int64_t Nanos(console::TimePoint from, console::TimePoint to) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(to - from).count();
}

// Integer division gives 14,285,714 ns, a fraction of a nanosecond short of a true frame, which
// does not matter for the few frames measured with it.
constexpr std::int64_t kFrameNanos = 1'000'000'000 / 70;

TEST(Retrace, SixtyFourWaitsTakeSixtyFourFramesAndPresentOnce) {
  Machine m;
  // Brings the clock to the start of a retrace, so that the 64 waits that follow are whole frames,
  // about 914 ms in all.
  WaitForRetrace(m.pc);
  const console::TimePoint first = m.pc.Now();
  const int framesBefore = m.backend.frames();
  for (int pass = 0; pass < 64; ++pass) WaitForRetrace(m.pc);
  EXPECT_NEAR(static_cast<double>(Nanos(first, m.pc.Now())), 64.0 * 1e9 / 70.0, 1000.0);
  EXPECT_EQ(m.backend.frames() - framesBefore, 64);
}

// A program that waits for a retrace before it draws anything (a fade)
// is on the terminal at its first look at the bit, not a frame later.
TEST(Retrace, TheFirstLookAtTheBitShowsTheScreenAtOnce) {
  Machine m;
  m.Write(0, 0, "hello");
  const console::TimePoint start = m.pc.Now();
  // Writing to the screen presents nothing by itself. The frame appears with the read of the
  // status port below.
  EXPECT_EQ(m.backend.frames(), 0);
  m.pc.ReadPort(kStatus);
  EXPECT_EQ(m.backend.frames(), 1);
  EXPECT_EQ(m.pc.Now(), start);  // no time passed
  EXPECT_EQ(console_test::RowText(m.backend.lastPresented(), 0, 0, 5), "hello");
}

TEST(Retrace, TheRetraceIsTheLastStretchOfEachFrame) {
  Machine m;
  WaitForRetrace(m.pc);
  const console::TimePoint entered = m.pc.Now();
  // Frames are counted from the backend's start, so the remainder is the time since the current
  // frame began. It must lie within the last 2 ms.
  const std::int64_t intoFrame = Nanos(m.backend.start(), entered) % kFrameNanos;
  EXPECT_GT(intoFrame, kFrameNanos - 2'000'000);
  while (m.pc.ReadPort(kStatus) & 8) {
  }
  const std::int64_t length = Nanos(entered, m.pc.Now());
  EXPECT_GT(length, 500'000);
  EXPECT_LT(length, 2'000'000);
  // It ends where the next frame begins.
  const double left = static_cast<double>(Nanos(m.backend.start(), m.pc.Now())) * 70.0 / 1e9;
  // The time is measured in frames here, so a retrace that ends on a frame boundary gives a whole
  // number.
  EXPECT_NEAR(left, std::round(left), 1e-6);
}

// A loop that only reads the port passes no time of its own on a virtual clock. Each further read
// therefore moves the clock to the next change of the bit, and the values alternate.
TEST(Retrace, EveryReadAfterTheFirstWaitsForTheBitToChange) {
  Machine m;
  std::uint8_t bits[6];
  console::TimePoint times[6];
  for (int i = 0; i < 6; ++i) {
    bits[i] = m.pc.ReadPort(kStatus) & 8;
    times[i] = m.pc.Now();
  }
  for (int i = 1; i < 6; ++i) {
    EXPECT_NE(bits[i], bits[i - 1]) << "read " << i;
    EXPECT_GT(times[i], times[i - 1]) << "read " << i << " took no time";
  }
}

}  // namespace
}  // namespace console_test
