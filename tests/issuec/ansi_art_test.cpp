// The ANSI art reader against the cells ansilove draws for the same bytes.
#include "tools/issuec/ansi_art.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/issuec/source_error.h"

namespace issuec {
namespace {

// The span borrows the string's storage, so the string must live as long as the span is read; a
// temporary passed in a call lasts to the end of that full expression. The length comes from
// size(), so the zero bytes inside the SAUCE cases count too.
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Row and column count from 0. The attribute holds the background in its high four bits and the
// foreground in its low four: 14h is red (4) on blue (1).
struct CellAt {
  int row, column;
  std::uint8_t character;
  std::uint8_t attribute;
};

// The cells are samples, so a cell that isn't listed goes unchecked. writtenRows is the last
// written row plus one, not the number of rows with text: a full row, CR LF and "n" leave row 1
// empty, yet give 3.
struct ParseCase {
  const char* name;
  std::string bytes;
  std::vector<CellAt> cells;
  int writtenRows;
};

// GoogleTest finds this by argument-dependent lookup and prints the name for a failing case
// instead of a dump of the struct's bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

// Exactly one canvas width. It has to stay above the tables that use it, because objects in one
// file are initialised in the order they are defined.
const std::string kFullRow(80, 'x');

// Colours: SGR numbers are in ANSI order (31 red, 34 blue), attributes in
// the PC's (4 red, 1 blue).
const ParseCase kParseCases[] = {
    {"unwritten cells are blanks in 07h", "a", {{0, 0, 'a', 0x07}, {0, 1, ' ', 0x07}, {1, 5, ' ', 0x07}}, 1},
    {"red on blue", "\x1b[31;44mr", {{0, 0, 'r', 0x14}}, 1},
    {"blue on red", "\x1b[34;41mb", {{0, 0, 'b', 0x41}}, 1},
    {"yellow is bold brown", "\x1b[1;33my", {{0, 0, 'y', 0x0E}}, 1},
    {"bold after the colour brightens it", "\x1b[36m\x1b[1mc", {{0, 0, 'c', 0x0B}}, 1},
    {"bold sticks for later colours", "\x1b[1;31ma\x1b[32mb", {{0, 0, 'a', 0x0C}, {0, 1, 'b', 0x0A}}, 1},
    {"reset ends bold and colours", "\x1b[1;37;44ma\x1b[0mb", {{0, 0, 'a', 0x1F}, {0, 1, 'b', 0x07}}, 1},
    {"dark grey is bold black", "\x1b[0;1;30;47m\xb0", {{0, 0, 0xB0, 0x78}}, 1},
    {"inverse swaps the colours", "\x1b[1;31;44;7mi", {{0, 0, 'i', 0x49}}, 1},
    {"cursor forward leaves blanks", "a\x1b[3Cb", {{0, 0, 'a', 0x07}, {0, 3, ' ', 0x07}, {0, 4, 'b', 0x07}}, 1},
    {"cursor forward without a count moves one", "\x1b[Cb", {{0, 1, 'b', 0x07}}, 1},
    {"cursor forward stops at the edge, then wraps", "\x1b[200Cz", {{1, 0, 'z', 0x07}}, 2},
    {"CR LF starts the next row", "ab\r\ncd", {{1, 0, 'c', 0x07}, {1, 1, 'd', 0x07}}, 2},
    {"a full row wraps by itself", kFullRow + "n", {{0, 79, 'x', 0x07}, {1, 0, 'n', 0x07}}, 2},
    {"CR LF after a full row leaves an empty row", kFullRow + "\r\nn", {{1, 0, ' ', 0x07}, {2, 0, 'n', 0x07}}, 3},
    {"the end mark stops the picture", "ab\x1a" "cd", {{0, 1, 'b', 0x07}, {0, 2, ' ', 0x07}}, 1},
    {"a SAUCE record is no picture",
     "ab" + std::string("SAUCE00") + std::string(121, 'S'),
     {{0, 1, 'b', 0x07}, {0, 2, ' ', 0x07}}, 1},
    {"a SAUCE record with a comment block",
     "ab" + std::string("COMNT") + std::string(64, 'C') + "SAUCE00" + std::string(97, ' ') +
         std::string(1, '\x01') + std::string(23, ' '),
     {{0, 1, 'b', 0x07}, {0, 2, ' ', 0x07}}, 1},
    {"cursor up, back, down", "abc\r\nd\x1b[1A\x1b[2DX\x1b[2BY", {{0, 0, 'X', 0x07}, {2, 1, 'Y', 0x07}}, 3},
    {"save and restore", "a\x1b[sbb\r\n\x1b[uc", {{0, 1, 'c', 0x07}}, 1},
    {"cursor position is 1-based", "\x1b[2;5Hp", {{1, 4, 'p', 0x07}}, 2},
    {"blank rows count only when written", "a\r\n\r\n", {{0, 0, 'a', 0x07}}, 1},
    {"a bare LF starts the next row too", "ab\ncd", {{1, 0, 'c', 0x07}}, 2},
    {"the wrap and iCE switches draw nothing", "\x1b[?7h\x1b[?33ha\x1b[?33lb", {{0, 0, 'a', 0x07}, {0, 1, 'b', 0x07}}, 1},
    {"an iCE picture that keeps to dark backgrounds",
     "\x1b[0;1;33;44my" + std::string("SAUCE00") + std::string(87, ' ') + "\x01\x01\x50" + std::string(8, '\0') +
         "\x01" + std::string(22, '\0'),
     {{0, 0, 'y', 0x1E}}, 1},
};

class AnsiParse : public testing::TestWithParam<ParseCase> {};

// Every accepted case has to fit in four rows and be free of faults, since ParseAnsiArt throws at
// a fault and the cells would never be compared.
TEST_P(AnsiParse, CellsAsAnsiloveDrawsThem) {
  const ParseCase& c = GetParam();
  AnsiPicture p = ParseAnsiArt(Bytes(c.bytes), 4);
  for (const CellAt& want : c.cells) {
    const console::Cell& got = p.At(want.row, want.column);
    EXPECT_EQ(got.character, want.character) << "row " << want.row << " column " << want.column;
    EXPECT_EQ(got.attribute, want.attribute) << "row " << want.row << " column " << want.column;
  }
  EXPECT_EQ(p.writtenRows, c.writtenRows);
}

// No name generator is given, so the tests are numbered by index; the case names contain spaces,
// which GoogleTest doesn't allow in a test name.
INSTANTIATE_TEST_SUITE_P(Table, AnsiParse, testing::ValuesIn(kParseCases));

// The message is only a part of the text expected from what(), so the wording around it may change
// without breaking a case.
struct RejectCase {
  const char* name;
  std::string bytes;
  int line;
  const char* message;
};

void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.name; }

const RejectCase kRejectCases[] = {
    {"blink", "ok\r\n\x1b[5;31mx", 2, "blink"},
    {"a control character", "a\r\nb\tc", 2, "control character 09h"},
    {"ESC without '['", "\x1bX", 1, "not followed by '['"},
    {"an unknown sequence", "\r\n\r\n\x1b[2J", 3, "unsupported escape sequence ESC[2J"},
    {"an unknown SGR", "\x1b[22m", 1, "unsupported SGR 22"},
    {"an empty SGR, which ansilove ignores", "\x1b[m", 1, "empty ESC[m"},
    {"bold twice, which ansilove double-counts", "\x1b[1m\x1b[1mx", 1, "already bright"},
    {"a sequence longer than ansilove reads", "\x1b[0;31;44;0;31;44m", 1, "too long"},
    {"an unfinished sequence", "\x1b[31", 1, "unfinished"},
    {"a cell below the last row", "a\r\nb\r\nc\r\nd\r\ne", 5, "below the picture's 4 rows"},
    {"a count list on a cursor move", "\x1b[1;2C", 1, "more than one count"},
    {"a bright background in iCE colours", "\x1b[?33h\r\n\x1b[5;44mx", 2, "a bright background, light blue"},
    {"a 24-bit colour", "\x1b[1;40;200;90tx", 1, "a 24-bit colour"},
    {"UTF-8 instead of code page 437", "ok\r\n\xe2\x96\x88\xe2\x96\x88", 2, "written in UTF-8"},
    {"a SAUCE record for another canvas width",
     "x" + std::string("SAUCE00") + std::string(87, ' ') + "\x01\x01\xa0" + std::string(31, '\0'), 1,
     "160 columns wide"},
};

class AnsiReject : public testing::TestWithParam<RejectCase> {};

TEST_P(AnsiReject, NamesTheLineAndTheFaultAndWhatToDo) {
  const RejectCase& c = GetParam();
  try {
    ParseAnsiArt(Bytes(c.bytes), 4);
    // Reached only when nothing was thrown. A different exception type passes the handler below
    // by, and GoogleTest reports it as a failure.
    FAIL() << "accepted";
  } catch (const SourceError& e) {
    EXPECT_EQ(e.line(), c.line);
    EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    // Only checks that a column was given, counted from 1; the next test pins exact columns.
    EXPECT_GE(e.column(), 1);
    EXPECT_FALSE(e.hint().empty());
  }
}

// ReadAnsiArt collects the faults and returns them beside the picture, where ParseAnsiArt throws.
// The cells after each fault are checked too, to show that reading resumes at the right byte.
TEST(AnsiArt, ReadsOnAfterAFaultAndNamesEveryOne) {
  AnsiRead read = ReadAnsiArt(Bytes("a\tb\r\n\x1b[2Jc\x1b[22md\r\n\x1b[31mok"), 4);
  // Has to stop the test on a mismatch, because the lines below index the list.
  ASSERT_EQ(read.faults.size(), 3u);
  EXPECT_EQ(read.faults[0].line(), 1);
  EXPECT_EQ(read.faults[0].column(), 2);  // the tab
  EXPECT_EQ(read.faults[1].column(), 1);  // ESC[2J, skipped whole
  // Columns count the bytes of the file's line, escape sequences included: ESC[2J takes 1 to 4,
  // "c" is 5, so this sequence begins at 6.
  EXPECT_EQ(read.faults[2].column(), 6);  // ESC[22m
  // The skipped sequence takes up no cell, so "c" lands in column 0 and "d" right beside it in
  // column 1.
  EXPECT_EQ(read.picture.At(1, 0).character, 'c');
  EXPECT_EQ(read.picture.At(1, 1).character, 'd');
  EXPECT_EQ(read.picture.At(2, 0).attribute, 0x04);
}

INSTANTIATE_TEST_SUITE_P(Table, AnsiReject, testing::ValuesIn(kRejectCases));

TEST(AnsiArt, ReportsTheFileLineThatWroteACell) {
  AnsiPicture p = ParseAnsiArt(Bytes("\x1b[0m\r\nab\r\n\r\n" + kFullRow), 4);
  EXPECT_EQ(p.LineOf(1, 1), 2);
  EXPECT_EQ(p.LineOf(2, 40), 3);  // unwritten: the line that reached its row
  // The last cell of the last row: filling it is no fault, though the cursor then wraps, as
  // nothing is written below the fourth row.
  EXPECT_EQ(p.LineOf(3, 79), 4);
}

}  // namespace
}  // namespace issuec
