// The telnet layer: commands never reach the program as keys, line ends
// arrive as one Enter, FFh travels doubled, whatever the reads' sizes.
#include "door/telnet.h"

#include <gtest/gtest.h>

#include <string>

namespace door {
namespace {

// Feeds the wire in reads of `readSize` bytes and joins what comes out. One TelnetInput serves all
// the reads, since it has to remember a command or a CR that the previous read ended on.
// `readSize` must be at least 1, or the loop would not advance.
std::string Decode(const std::string& wire, std::size_t readSize) {
  TelnetInput telnet;
  std::string keys;
  for (std::size_t at = 0; at < wire.size(); at += readSize) {
    // The last read may be shorter: 5 bytes in reads of 2 go as 2, 2 and 1.
    const std::size_t count = std::min(readSize, wire.size() - at);
    std::uint8_t out[64];
    const std::size_t got = telnet.Feed(reinterpret_cast<const std::uint8_t*>(wire.data() + at), count, out);
    keys.append(reinterpret_cast<const char*>(out), got);
  }
  return keys;
}

struct Input {
  const char* name;
  // Strings with a length of their own, so that a case can hold NUL bytes.
  std::string wire, keys;
};

class TelnetInputCase : public testing::TestWithParam<Input> {};

TEST_P(TelnetInputCase, DataOnlyInAnySplit) {
  // Every split: a command or a line end cut between two reads stays whole.
  for (std::size_t readSize = 1; readSize <= GetParam().wire.size(); ++readSize)
    EXPECT_EQ(Decode(GetParam().wire, readSize), GetParam().keys) << "reads of " << readSize;
}

// A std::string rather than a literal, so that + joins it to the literals after it.
const std::string kIacS(1, '\xff');

// In CommandBetweenCrAndLf the CR gives the Enter at once, and the LF is still dropped as its
// second half although a command came between them. Literals such as "a\xff" "b" are written in
// two pieces because a hex escape takes in every hex digit that follows, and b is one.
INSTANTIATE_TEST_SUITE_P(
    Cases, TelnetInputCase,
    testing::Values(
        Input{"Plain", "ab\x1b[A", "ab\x1b[A"},
        Input{"CrLfIsOneEnter", "x\r\ny", "x\ry"},
        Input{"CrNulIsOneEnter", std::string("x\r\0y", 4), "x\ry"},
        Input{"TwoEnters", std::string("\r\n\r\0", 4), "\r\r"},
        Input{"LoneLfKept", "\n", "\n"},
        Input{"LoneCrKept", "\ra", "\ra"},
        Input{"Negotiations", kIacS + "\xfb\x01" + "a" + kIacS + "\xfd\x03" + kIacS + "\xfc\x18" + kIacS + "\xfe\x1f" + "b", "ab"},
        Input{"WindowSize", kIacS + "\xfa\x1f\x00\x50\x00\x19" + kIacS + "\xf0" + "k", "k"},
        // A width of 255 columns is sent doubled inside the subnegotiation.
        Input{"WindowSizeWithIac", kIacS + "\xfa\x1f\x00" + kIacS + kIacS + "\x00\x19" + kIacS + "\xf0" + "k", "k"},
        Input{"DoubledIacIsData", "a" + kIacS + kIacS + "b", "a\xff" "b"},
        Input{"NopAndGoAhead", kIacS + "\xf1" + "a" + kIacS + "\xf9", "a"},
        Input{"CommandBetweenCrAndLf", "\r" + kIacS + "\xf1" + "\n", "\r"},
        Input{"BreakAndInterruptAreCtrlC", "a" + kIacS + "\xf3" + "b" + kIacS + "\xf4", "a\x03" "b\x03"}),
    [](const testing::TestParamInfo<Input>& info) { return std::string(info.param.name); });

// The caller's window size, from NAWS in any split of the reads; a
// subnegotiation of another option or of another length is no size.
struct SizeCase {
  const char* name;
  std::string wire;
  // When false, no size may be reported, and columns and rows are not compared.
  bool sized;
  int columns, rows;
};

class TelnetWindowSize : public testing::TestWithParam<SizeCase> {};

TEST_P(TelnetWindowSize, IsReadInAnySplit) {
  const SizeCase& c = GetParam();
  for (std::size_t readSize = 1; readSize <= c.wire.size(); ++readSize) {
    // A new one for each split, so no size or half-read command is left from the split before.
    TelnetInput telnet;
    std::uint8_t out[64];
    // The size is asked for only after the whole wire is in, which is why TheLastOfTwo expects the
    // second size alone.
    for (std::size_t at = 0; at < c.wire.size(); at += readSize)
      telnet.Feed(reinterpret_cast<const std::uint8_t*>(c.wire.data() + at), std::min(readSize, c.wire.size() - at), out);
    int columns = 0, rows = 0;
    ASSERT_EQ(telnet.TakeWindowSize(columns, rows), c.sized) << "reads of " << readSize;
    if (!c.sized) continue;
    EXPECT_EQ(columns, c.columns) << "reads of " << readSize;
    EXPECT_EQ(rows, c.rows) << "reads of " << readSize;
    // Taking the size also clears it, so a second call without new input reports none.
    EXPECT_FALSE(telnet.TakeWindowSize(columns, rows)) << "taken once";
  }
}

// Built from kIacS, so they have to be defined after it.
const std::string kSb = kIacS + "\xfa", kSe = kIacS + "\xf0";

// Width and height are two bytes each, high byte first: 00 50 is 80 and 00 84 is 132. The right
// length is 5, the option byte and these four. FfDoubledInside sends 00 FF FF for the width, and
// the pair counts as one byte, giving 255.
INSTANTIATE_TEST_SUITE_P(
    Cases, TelnetWindowSize,
    testing::Values(SizeCase{"EightyByTwentyFour", kSb + std::string("\x1f\x00\x50\x00\x18", 5) + kSe, true, 80, 24},
                    SizeCase{"TheLastOfTwo", kSb + std::string("\x1f\x00\x50\x00\x18", 5) + kSe + kSb +
                                                  std::string("\x1f\x00\x84\x00\x32", 5) + kSe, true, 132, 50},
                    SizeCase{"FfDoubledInside", kSb + std::string("\x1f\x00", 2) + kIacS + kIacS + std::string("\x00\x19", 2) + kSe, true, 255, 25},
                    SizeCase{"AnotherOption", kSb + std::string("\x18\x00\x50\x00\x18", 5) + kSe, false, 0, 0},
                    SizeCase{"TooLong", kSb + std::string("\x1f\x00\x50\x00\x18\x00", 6) + kSe, false, 0, 0},
                    SizeCase{"TooShort", kSb + std::string("\x1f\x00\x50\x00", 4) + kSe, false, 0, 0}),
    [](const testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

TEST(TelnetOutput, DoublesEveryFfAndNothingElse) {
  // The length is given because the data ends in a NUL, which must be sent as well.
  const std::string data = std::string("a\xff\xff" "b\r\n\0", 7);
  // Twice the 7 bytes of data, the room needed if each of them were FFh.
  char out[14];
  const std::size_t count = EscapeTelnetData(data.data(), data.size(), out);
  // Two FFh add two bytes, 7 to 9; CR, LF and NUL pass as they are.
  EXPECT_EQ(std::string(out, count), std::string("a\xff\xff\xff\xff" "b\r\n\0", 9));
}

}  // namespace
}  // namespace door
