#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace console::terminal {
namespace {

using namespace std::chrono_literals;
using namespace std::string_view_literals;

// Writes what the decoder produced readably: printable bytes as they are,
// other bytes as {XX}, Ctrl-C as {BRK}, Ctrl-Z as {SUS}, a colour report
// as {C<slot>:rrrr/gggg/bbbb}, the Device Attributes reply as {DA}.
class Recorder : public KeyEvents {
 public:
  void Byte(std::uint8_t b) override {
    if (b >= 0x21 && b < 0x7F && b != '{') {
      text += static_cast<char>(b);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "{%02X}", b);
      text += hex;
    }
  }
  void Break() override { text += "{BRK}"; }
  void Suspend() override { text += "{SUS}"; }
  void DeviceAttributesReported() override { text += "{DA}"; }
  void ColourReported(const ColourReport& report) override {
    char entry[40];
    std::snprintf(entry, sizeof entry, "{C%d:%04x/%04x/%04x}", report.slot, report.colour.red,
                  report.colour.green, report.colour.blue);
    text += entry;
  }
  std::string text;
};

const TimePoint kStart = TimePoint{} + 1h;

void Feed(KeyDecoder& decoder, std::string_view bytes, TimePoint at, KeyEvents& out) {
  decoder.Feed(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), at, out);
}

struct Case {
  std::string_view bytes;
  std::string_view expected;
};

// What a terminal sends for a key, and what DOS would have read.
const Case kCases[] = {
    // Plain characters and control keys.
    {"a"sv, "a"},
    {"Az~"sv, "Az~"},
    {"\r"sv, "{0D}"},
    {"\n"sv, "{0A}"},  // Ctrl-J is not Enter, as on the PC
    {"\r\n"sv, "{0D}{0A}"},
    {"\n\n"sv, "{0A}{0A}"},
    {"\r\r"sv, "{0D}{0D}"},
    {"\x7f"sv, "{08}"},
    {"\x08"sv, "{08}"},
    {"\t"sv, "{09}"},
    {"\x01\x13\x04\x06"sv, "{01}{13}{04}{06}"},
    {"\x03"sv, "{BRK}"},
    {"\x1a"sv, "{SUS}"},
    {"\0"sv, "{00}{03}"},
    // Cursor keys in CSI and SS3 form.
    {"\x1b[A"sv, "{00}H"},
    {"\x1b[B"sv, "{00}P"},
    {"\x1b[C"sv, "{00}M"},
    {"\x1b[D"sv, "{00}K"},
    {"\x1bOA"sv, "{00}H"},
    {"\x1bOB"sv, "{00}P"},
    {"\x1bOC"sv, "{00}M"},
    {"\x1bOD"sv, "{00}K"},
    {"\x1b[H"sv, "{00}G"},
    {"\x1b[F"sv, "{00}O"},
    {"\x1bOH"sv, "{00}G"},
    {"\x1bOF"sv, "{00}O"},
    {"\x1b[1~"sv, "{00}G"},
    {"\x1b[4~"sv, "{00}O"},
    {"\x1b[7~"sv, "{00}G"},
    {"\x1b[8~"sv, "{00}O"},
    {"\x1b[2~"sv, "{00}R"},
    {"\x1b[3~"sv, "{00}S"},
    {"\x1b[5~"sv, "{00}I"},
    {"\x1b[6~"sv, "{00}Q"},
    // Function keys: SS3, xterm, rxvt and Linux console forms.
    {"\x1bOP"sv, "{00};"},
    {"\x1bOQ"sv, "{00}<"},
    {"\x1bOR"sv, "{00}="},
    {"\x1bOS"sv, "{00}>"},
    {"\x1b[11~"sv, "{00};"},
    {"\x1b[14~"sv, "{00}>"},
    {"\x1b[15~"sv, "{00}?"},
    {"\x1b[17~"sv, "{00}@"},
    {"\x1b[18~"sv, "{00}A"},
    {"\x1b[19~"sv, "{00}B"},
    {"\x1b[20~"sv, "{00}C"},
    {"\x1b[21~"sv, "{00}D"},
    {"\x1b[23~"sv, "{00}{85}"},
    {"\x1b[24~"sv, "{00}{86}"},
    {"\x1b[[A"sv, "{00};"},
    {"\x1b[[E"sv, "{00}?"},
    // Modifiers: Shift keeps cursor keys plain, Ctrl and Alt give the PC's codes.
    {"\x1b[1;2A"sv, "{00}H"},
    {"\x1b[1;5A"sv, "{00}{8D}"},
    {"\x1b[1;5B"sv, "{00}{91}"},
    {"\x1b[1;5D"sv, "{00}s"},
    {"\x1b[1;5C"sv, "{00}t"},
    {"\x1b[1;3B"sv, "{00}{A0}"},
    {"\x1b[1;9A"sv, "{00}{98}"},
    {"\x1b[1;6A"sv, "{00}{8D}"},
    {"\x1b[;5A"sv, "{00}{8D}"},
    {"\x1b[5;5~"sv, "{00}{84}"},
    {"\x1b[6;5~"sv, "{00}v"},
    {"\x1b[3;5~"sv, "{00}{93}"},
    {"\x1b[1;2P"sv, "{00}T"},
    {"\x1b[1;5Q"sv, "{00}_"},
    {"\x1b[15;3~"sv, "{00}l"},
    {"\x1b[24;5~"sv, "{00}{8A}"},
    {"\x1b[23;2~"sv, "{00}{87}"},
    {"\x1bO2P"sv, "{00}T"},
    {"\x1b[5^"sv, "{00}{84}"},
    {"\x1b[a"sv, "{00}H"},
    {"\x1bOa"sv, "{00}{8D}"},
    {"\x1b[Z"sv, "{00}{0F}"},
    {"\x1bOM"sv, "{0D}"},
    // Esc followed at once by another key is Esc, then that key.
    {"\x1bx"sv, "{1B}x"},
    {"\x1b\x1b[A"sv, "{1B}{00}H"},
    {"\x1b\r"sv, "{1B}{0D}"},
    {"\x1b"sv, "{1B}"},
    // UTF-8 to code page 437; what it lacks is dropped, glyphs of control bytes too.
    {"\xc3\xa9"sv, "{82}"},
    {"\xc3\xbc"sv, "{81}"},
    {"\xe2\x96\x91"sv, "{B0}"},
    {"\xe2\x95\x94"sv, "{C9}"},
    {"\xc2\xa0"sv, "{FF}"},
    {"\xe2\x8c\x82"sv, "{7F}"},
    {"\xe2\x98\xba"sv, ""},
    {"\xe2\x86\x91x"sv, "x"},
    {"\xe2\x82\xac!"sv, "!"},
    {"\xf0\x9f\x98\x80!"sv, "!"},
    // Invalid UTF-8 goes without the valid bytes that follow it.
    {"\xc3" "a"sv, "a"},
    {"\x80" "a"sv, "a"},
    {"\xbf\xbf" "a"sv, "a"},
    {"\xe2\x96" "a"sv, "a"},
    {"\xc0\xaf" "a"sv, "a"},
    {"\xe0\x80\xaf" "a"sv, "a"},
    {"\xed\xa0\x80" "x"sv, "x"},
    {"\xf4\x90\x80\x80" "x"sv, "x"},
    {"\xf5\x80" "z"sv, "z"},
    {"\xff\xfe" "z"sv, "z"},
    {"\xc3\xc3\xa9"sv, "{82}"},
    {"\xe2\x96\x1b[A"sv, "{00}H"},
    {"\xc3\r"sv, "{0D}"},
    // Bracketed paste: the markers go, the text counts as typed.
    {"\x1b[200~hi\r\xc3\xa9\x1b[201~"sv, "hi{0D}{82}"},
    // Unknown sequences are dropped whole.
    {"\x1b[?1;2cX"sv, "{DA}X"},
    {"\x1b[<0;10;5MX"sv, "X"},
    // Mouse reports: X10 (three bytes after ESC [ M, in mode 1005 each may
    // be a UTF-8 character), SGR and urxvt; none is ever typed.
    {"\x1b[M #!X"sv, "X"},
    {"\x1b[M`\xc3\xa0\xc2\x80X"sv, "X"},
    {"\x1b[Ma\x7f\x7f\x1b[M#\x7f\x7fX"sv, "X"},
    {"\x1b[<64;90;20M\x1b[<0;1;1mX"sv, "X"},
    {"\x1b[32;10;5MX"sv, "X"},
    {"\x1b[99~X"sv, "X"},
    {"\x1b[1;5:3AX"sv, "X"},
    {"\x1b[IX"sv, "X"},
    {"\x1b[1;2;3;4;5;6AX"sv, "X"},
    {"\x1b[3;5;7~X"sv, "X"},
    {"\x1b[2AX"sv, "X"},
    {"\x1b[ qX"sv, "X"},
    {"\x1bOzX"sv, "X"},
    {"\x1b[123456789~X"sv, "X"},
    // OSC and DCS strings are the terminal's replies, never keys. Colour
    // replies are reported; everything else is dropped whole.
    {"\x1b]11;rgb:1010/2020/3030\x1b\\"sv, "{C17:1010/2020/3030}"},
    {"\x1b]10;rgb:ffff/ffff/ffff\x07"sv, "{C16:ffff/ffff/ffff}"},
    {"\x1b]4;12;rgb:aa/bb/cc\x1b\\"sv, "{C12:aaaa/bbbb/cccc}"},
    {"\x1b]4;255;rgb:f/0/8\x1b\\"sv, "{C255:ffff/0000/8888}"},
    {"\x1b]4;3;rgb:123/0/fff\x07"sv, "{C3:1231/0000/ffff}"},
    {"a\x1b]4;1;rgb:cdcd/0000/0000\x1b\\b"sv, "a{C1:cdcd/0000/0000}b"},
    {"\x1b]11;rgb:1/2/3\x1b\\\x1b[B"sv, "{C17:1111/2222/3333}{00}P"},
    {"\x1b]4;rgb:aaaa/0000/0000\x1b\\X"sv, "X"},  // no palette index: not a report
    {"\x1b]4;256;rgb:1/2/3\x1b\\X"sv, "X"},
    {"\x1b]11;rgb:12345/0/0\x1b\\X"sv, "X"},
    {"\x1b]11;rgb:1/2\x1b\\X"sv, "X"},
    {"\x1b]11;rgb:1/2/3/4\x1b\\X"sv, "X"},
    {"\x1b]11;rgb:1/2/g\x1b\\X"sv, "X"},
    {"\x1b]11;rgba:1/2/3/4\x1b\\X"sv, "X"},
    {"\x1b]12;rgb:1/2/3\x1b\\X"sv, "X"},
    {"\x1b]11;?\x1b\\X"sv, "X"},
    {"\x1b]11;rgb:1010/2020/3030/////////////////////////////////\x1b\\X"sv, "X"},
    {"\x1b]l a window title\x1b\\X"sv, "X"},
    {"\x1b]2;\xc3\xa9t\xc3\xa9\x07X"sv, "X"},
    {"\x1bP1$r0m\x1b\\X"sv, "X"},
    {"\x1bP11;rgb:1/2/3\x1b\\X"sv, "X"},  // a DCS string is never a colour report
    // Alt+] and Alt+Shift+P, which start a string but go no further.
    {"\x1b]"sv, "{1B}]"},
    {"\x1bP"sv, "{1B}P"},
    // A string broken off by a key: the key counts, the string goes.
    {"\x1b]11;rgb:1\x1b[A"sv, "{00}H"},
    {"\x1b]11;rgb\x03"sv, "{BRK}"},
    // Control bytes inside a string go with it; Ctrl-C still acts, CAN
    // and SUB (Ctrl-Z, which acts too) cancel it.
    {"\x1b]11;rgb\rX"sv, ""},
    {"\x1b]11;rgb:0/0/0\r\ninjected\x07X"sv, "X"},
    {"\x1b]11;rgb\x18X"sv, "X"},
    {"\x1b]11;rgb\x1aX"sv, "{SUS}X"},
    {"\x1b]\rX"sv, "{0D}X"},  // Alt+], then Enter
    {"\x1b]11;rgb:1/2/3\x1bXa"sv, "{1B}Xa"},
    {"\x1bO123456789012345AX"sv, "X"},  // its digits once overflowed (UBSan shows it)
    // The reply to Device Attributes, which ends the wait for colour
    // replies; other CSI ? sequences and the secondary reply are dropped.
    {"\x1b[?62;22cX"sv, "{DA}X"},
    {"\x1b[?1;2c"sv, "{DA}"},
    {"\x1b[?6c\x1b[B"sv, "{DA}{00}P"},
    {"\x1b[>0;95;0cX"sv, "X"},
    {"\x1b[62cX"sv, "X"},
    {"\x1b[?62;22xX"sv, "X"},
    {"\x1b[1;?cX"sv, "X"},
};

std::string Decode(std::string_view bytes) {
  KeyDecoder decoder;
  Recorder out;
  Feed(decoder, bytes, kStart, out);
  decoder.Flush(kStart + 1s, out);
  return out.text;
}

TEST(KeyDecoder, TranslatesTerminalBytesToDosBytes) {
  for (const Case& c : kCases) EXPECT_EQ(Decode(c.bytes), c.expected) << testing::PrintToString(std::string(c.bytes));
}

TEST(KeyDecoder, GivesTheSameResultAtEverySplitPoint) {
  for (const Case& c : kCases) {
    for (std::size_t split = 0; split <= c.bytes.size(); ++split) {
      KeyDecoder decoder;
      Recorder out;
      Feed(decoder, c.bytes.substr(0, split), kStart, out);
      Feed(decoder, c.bytes.substr(split), kStart + 5ms, out);
      decoder.Flush(kStart + 1s, out);
      EXPECT_EQ(out.text, c.expected)
          << testing::PrintToString(std::string(c.bytes)) << " split at " << split;
    }
  }
}

TEST(KeyDecoder, GivesTheSameResultByteByByte) {
  for (const Case& c : kCases) {
    KeyDecoder decoder;
    Recorder out;
    for (std::size_t i = 0; i < c.bytes.size(); ++i) Feed(decoder, c.bytes.substr(i, 1), kStart + i * 1ms, out);
    decoder.Flush(kStart + 1s, out);
    EXPECT_EQ(out.text, c.expected) << testing::PrintToString(std::string(c.bytes));
  }
}

TEST(KeyDecoder, LoneEscIsEscOnceItsShortWaitIsOver) {
  KeyDecoder decoder;
  Recorder out;
  Feed(decoder, "\x1b", kStart, out);
  ASSERT_TRUE(decoder.Deadline().has_value());
  EXPECT_GT(*decoder.Deadline(), kStart);
  EXPECT_LE(*decoder.Deadline(), kStart + 30ms);
  decoder.Flush(*decoder.Deadline() - 1ms, out);
  EXPECT_EQ(out.text, "");
  decoder.Flush(*decoder.Deadline(), out);
  EXPECT_EQ(out.text, "{1B}");
  EXPECT_FALSE(decoder.Deadline().has_value());
}

// Bytes fed (or the wait flushed) at times of their own: what comes out
// and, after each step, until when the decoder waits.
using Ms = std::chrono::milliseconds;
struct TimedStep {
  std::string_view bytes;  // empty: a Flush at `at`
  Ms at;
  std::optional<Ms> deadline;  // none: it waits for nothing
};
struct TimedCase {
  const char* name;
  std::vector<TimedStep> steps;
  std::string expected;
  bool repliesAwaited = false;  // the program asked the terminal (ExpectReplies)
};

constexpr Ms kEsc = KeyDecoder::kEscTimeout, kString = KeyDecoder::kStringTimeout;
constexpr std::nullopt_t kNoWait = std::nullopt;

TEST(KeyDecoder, WaitsAndTimeoutsAsTheirTableSays) {
  const TimedCase cases[] = {
      {"half a character needs no wait", {{"ab\xe2\x96", 0ms, kNoWait}, {"\x91", 2000ms, kNoWait}}, "ab{B0}"},
      {"Esc followed in time is a sequence, each byte renewing the wait",
       {{"\x1b", 0ms, kEsc}, {"[", 10ms, 10ms + kEsc}, {"A", 20ms, kNoWait}},
       "{00}H"},
      {"Esc followed too late is Esc then the bytes (Feed settles it)",
       {{"\x1b", 0ms, kEsc}, {"[A", 40ms, kNoWait}},
       "{1B}[A"},
      {"half a sequence at its timeout is dropped",
       {{"\x1b[1;", 0ms, kEsc}, {"", kEsc - 1ms, kEsc}, {"", kEsc, kNoWait}, {"x", kEsc + 1ms, kNoWait}},
       "x"},
      {"a string may pause longer than a sequence",
       {{"\x1b]11;rgb:1010/", 0ms, kString}, {"", 200ms, kString}, {"2020/3030\x1b\\", 200ms, kNoWait}},
       "{C17:1010/2020/3030}"},
      {"a bare string introducer waits only as long as Esc", {{"\x1b]", 0ms, kEsc}}, ""},
      {"a string left unfinished is dropped at its timeout",
       {{"\x1b]11;rgb:1010/2020", 0ms, kString}, {"", kString, kNoWait}, {"x", kString + 1ms, kNoWait}},
       "x"},
      // While the replies to the program's queries are awaited, they may
      // come as slowly as they like: nothing of them is typed, and a lone
      // Esc counts at the next byte. The Device Attributes reply, the
      // last, ends the wait.
      {"a Device Attributes reply at 30 ms a byte",
       {{"\x1b", 0ms, kNoWait}, {"[", 30ms, kNoWait}, {"?", 60ms, kNoWait}, {"6", 90ms, kNoWait},
        {"2", 120ms, kNoWait}, {";22", 150ms, kNoWait}, {"c", 180ms, kNoWait}, {"answer01", 210ms, kNoWait}},
       "{DA}answer01", true},
      {"a colour reply at a byte a second",
       {{"\x1b", 0ms, kNoWait}, {"]", 1000ms, kNoWait}, {"11;rgb:1/2/3", 2000ms, kNoWait},
        {"\x1b", 3000ms, kNoWait}, {"\\", 4000ms, kNoWait}, {"", 9000ms, kNoWait}, {"a", 9000ms, kNoWait}},
       "{C17:1111/2222/3333}a", true},
      {"a crafted reply with keys inside goes whole",
       {{"\x1b]11;rgb:0/0/0\r\x1b[Aevil\x1bZ\x1b[M #!", 0ms, kNoWait}, {"", 2000ms, kNoWait},
        {"more\x07", 2000ms, kNoWait}, {"ok", 2010ms, kNoWait}},
       "ok", true},
      {"a lone Esc counts at the next byte", {{"\x1b", 0ms, kNoWait}, {"", 2000ms, kNoWait}, {"a", 2000ms, kNoWait}},
       "{1B}a", true},
      {"a lone Esc counts once the replies are in, then Esc waits its short time again",
       {{"\x1b", 0ms, kNoWait}, {"\x1b[?6c", 2000ms, kNoWait}, {"\x1b", 2001ms, 2001ms + kEsc},
        {"", 2001ms + kEsc, kNoWait}},
       "{1B}{DA}{1B}", true},
  };
  for (const TimedCase& c : cases) {
    KeyDecoder decoder;
    if (c.repliesAwaited) decoder.ExpectReplies();
    Recorder out;
    for (const TimedStep& step : c.steps) {
      const TimePoint at = kStart + step.at;
      if (step.bytes.empty()) {
        decoder.Flush(at, out);
      } else {
        Feed(decoder, step.bytes, at, out);
      }
      const std::optional<TimePoint> wanted =
          step.deadline ? std::optional<TimePoint>(kStart + *step.deadline) : std::nullopt;
      EXPECT_EQ(decoder.Deadline(), wanted) << c.name << ", after the step at " << step.at.count() << " ms";
    }
    EXPECT_EQ(out.text, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace console::terminal
