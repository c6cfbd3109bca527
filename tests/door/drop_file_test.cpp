// Reading the board's drop file: both forms told apart by their content,
// and each fault named by its line.
#include "door/drop_file.h"

#include <gtest/gtest.h>

#include <string>

namespace door {
namespace {

// DOOR32.SYS with one line replaced (line 0: none).
std::string Door32(int replacedLine = 0, std::string replacement = "") {
  const char* lines[] = {"2", "7", "38400", "Lantern Loft BBS 3.1", "12", "Ada Quill",
                         "quill", "50", "23", "1", "3"};
  std::string text;
  // Converting the array entry to std::string gives both arms of the conditional one type. An
  // empty replacement leaves an empty line rather than removing one, so the lines after it keep
  // their numbers.
  for (int n = 1; n <= 11; ++n) text += (n == replacedLine ? replacement : std::string(lines[n - 1])) + "\r\n";
  return text;
}

// DOOR.SYS (52 lines): the fields the door reads, the rest filler.
std::string DoorSys(int replacedLine = 0, std::string replacement = "") {
  std::string text;
  for (int n = 1; n <= 52; ++n) {
    // The filler is not a number, so a numeric field read from the wrong line cannot pass for a
    // value.
    std::string line = "x";
    switch (n) {
      case 1: line = "COM1:"; break;
      case 2: line = "19200"; break;
      case 4: line = "2"; break;
      case 10: line = "Ada Quill"; break;
      case 18: line = "2460"; break;
      case 19: line = "41"; break;
      case 20: line = "GR"; break;
      case 36: line = "quill"; break;
    }
    // Done after the switch, so that a replacement wins over the field's usual value.
    if (n == replacedLine) line = replacement;
    text += line + "\r\n";
  }
  return text;
}

TEST(DropFile, Door32FieldsAndTelnetSocket) {
  const std::string text = Door32();  // the names point into it
  const DropFileResult result = ParseDropFile(text);
  ASSERT_TRUE(result.ok) << result.line << ": " << result.error;
  EXPECT_EQ(result.fields.kind, DropFileKind::Door32);
  EXPECT_EQ(result.fields.connection, Connection::TelnetSocket);
  EXPECT_EQ(result.fields.socketHandle, 7);
  EXPECT_EQ(result.fields.baud, 38400);
  EXPECT_EQ(result.fields.minutesLeft, 23);
  // This form gives whole minutes only, so the seconds are worked out from them: 23 * 60 = 1380.
  EXPECT_EQ(result.fields.secondsLeft, 23 * 60);
  EXPECT_EQ(result.fields.node, 3);
  EXPECT_EQ(result.fields.realName, "Ada Quill");
  EXPECT_EQ(result.fields.alias, "quill");
}

TEST(DropFile, Door32LocalIsStandardStreamsWithLfLineEnds) {
  std::string text = Door32(1, "0");
  // Erases one CR a round, searching from the front again, until none is left and each line ends
  // in a bare LF.
  for (std::size_t at; (at = text.find('\r')) != std::string::npos;) text.erase(at, 1);
  const DropFileResult result = ParseDropFile(text);
  ASSERT_TRUE(result.ok) << result.line << ": " << result.error;
  EXPECT_EQ(result.fields.connection, Connection::StandardStreams);
  EXPECT_EQ(result.fields.socketHandle, -1);
}

TEST(DropFile, DoorSysToldApartByItsPortLine) {
  const std::string text = DoorSys();  // the names point into it
  const DropFileResult result = ParseDropFile(text);
  ASSERT_TRUE(result.ok) << result.line << ": " << result.error;
  EXPECT_EQ(result.fields.kind, DropFileKind::DoorSys);
  EXPECT_EQ(result.fields.connection, Connection::StandardStreams);
  EXPECT_EQ(result.fields.minutesLeft, 41);
  EXPECT_EQ(result.fields.secondsLeft, 2460);
  // No seconds given: the minutes count.
  EXPECT_EQ(ParseDropFile(DoorSys(18, "0")).fields.secondsLeft, 41 * 60);
  EXPECT_EQ(result.fields.baud, 19200);
  EXPECT_EQ(result.fields.node, 2);
  EXPECT_EQ(result.fields.realName, "Ada Quill");
  EXPECT_EQ(result.fields.alias, "quill");
  EXPECT_TRUE(ParseDropFile(DoorSys(20, "RIP")).ok);
  // Only ok is read from these two results, so their text may be a temporary that ends with the
  // statement.
  EXPECT_TRUE(ParseDropFile(DoorSys(1, "COM0:")).ok);
}

// One broken file and the line its refusal must give. The name becomes part of the test's name, so
// it has to be unique and made of letters and digits.
struct Fault {
  const char* name;
  std::string text;
  // 0 for an empty text. For a file cut short it is the first line that is absent: nine lines give
  // 10.
  int line;
};

class DropFileFault : public testing::TestWithParam<Fault> {};

TEST_P(DropFileFault, NamesTheLine) {
  const DropFileResult result = ParseDropFile(GetParam().text);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.line, GetParam().line);
  // The wording is left open; a refusal just has to have some.
  EXPECT_FALSE(result.error.empty());
}

// The first `count` lines with their line ends; a count of 0 gives an empty string. The text must
// hold at least that many LFs, because a failed find gives npos, and npos + 1 wraps to 0.
std::string FirstLines(const std::string& text, int count) {
  std::size_t at = 0;
  for (int n = 0; n < count; ++n) at = text.find('\n', at) + 1;
  return text.substr(0, at);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DropFileFault,
    testing::Values(Fault{"Empty", "", 0},
                    Fault{"NeitherForm", "hello\r\n", 1},
                    Fault{"Door32Short", FirstLines(Door32(), 9), 10},
                    Fault{"DoorSysShort", FirstLines(DoorSys(), 31), 32},
                    Fault{"HandleNotNumeric", Door32(2, "seven"), 2},
                    Fault{"HandleMinusOne", Door32(2, "-1"), 2},
                    Fault{"BaudNotNumeric", Door32(3, "38k"), 3},
                    Fault{"MinutesNotNumeric", Door32(9, "lots"), 9},
                    Fault{"MinutesNegative", Door32(9, "-5"), 9},
                    Fault{"MinutesEmpty", Door32(9, ""), 9},
                    Fault{"EmulationAscii", Door32(10, "0"), 10},
                    Fault{"EmulationUnknown", Door32(10, "9"), 10},
                    Fault{"NodeNotNumeric", Door32(11, "n1"), 11},
                    Fault{"SerialLine", Door32(1, "1"), 1},
                    Fault{"CommTypeUnknown", Door32(1, "5"), 1},
                    Fault{"DoorSysMinutes", DoorSys(19, "ten"), 19},
                    Fault{"DoorSysSeconds", DoorSys(18, "1h"), 18},
                    Fault{"DoorSysNoGraphics", DoorSys(20, "NG"), 20},
                    Fault{"DoorSysSevenBit", DoorSys(20, "7E"), 20},
                    Fault{"DoorSysBaud", DoorSys(2, "fast"), 2}),
    [](const testing::TestParamInfo<Fault>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace door
