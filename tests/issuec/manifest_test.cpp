// The manifest reader and the UTF-8 text loader.
#include "tools/issuec/manifest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tools/issuec/source_error.h"
#include "tools/issuec/text_loader.h"

namespace issuec {
namespace {

std::string FixtureManifest() {
  std::ifstream in(std::string(ISSUEC_FIXTURE_DIR) + "/manifest.txt");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The arrays count from 0 and the sections from 1: credits[7] is [credit 8], entries[12] is [entry
// 13].
TEST(Manifest, ReadsEveryValueWithItsLine) {
  Manifest m = ParseManifest(FixtureManifest());
  EXPECT_EQ(m.farewell[0].text, "ZINTRA ... reader coded by Coder Fixture!!");
  EXPECT_EQ(m.farewell[0].line, 4);
  EXPECT_EQ(m.credits[7].text, "\xC4\xC4 [The Fixture Staff]");  // UTF-8 box lines to C4h
  EXPECT_EQ(m.entries[12].file.text, "13-picks.txt");
  EXPECT_EQ(m.entries[12].credit.text, "8");
  EXPECT_EQ(m.entries[0].title.text, "Fixture News 01");
  EXPECT_GT(m.entries[0].title.line, m.entries[0].line);
}

// One edit of the valid manifest: the first occurrence of `find` becomes `replace`, and `message`
// must turn up in the error.
struct BrokenManifest {
  const char* name;
  std::string find, replace;
  const char* message;
};

void PrintTo(const BrokenManifest& c, std::ostream* os) { *os << c.name; }

const BrokenManifest kBroken[] = {
    {"unknown section", "[credit 3]", "[credit 9]", "unknown section [credit 9]"},
    {"unknown key", "label: \"Trivia\"", "lable: \"Trivia\"", "unknown key 'lable'"},
    {"unquoted value", "credit: \"7\"", "credit: 7", "double quotes"},
    {"value twice", "credit: \"7\"", "credit: \"7\"\ncredit: \"7\"", "given twice"},
    {"missing value", "label: \"Trivia\"\n", "", "[entry 7] needs a 'label'"},
    {"character outside code page 437", "Fixture Trivia!", "Fixture Trivia\xE2\x80\x94", "U+2014 is not in code page 437"},
    {"section twice", "[credit 3]", "[credit 2]", "section [credit 2] given twice"},
    {"a third farewell line", "[credit 1]", "line: \"x\"\n[credit 1]", "two lines"},
};

class ManifestFaults : public testing::TestWithParam<BrokenManifest> {};

TEST_P(ManifestFaults, StopAtTheLine) {
  const BrokenManifest& c = GetParam();
  std::string text = FixtureManifest();
  std::size_t at = text.find(c.find);
  ASSERT_NE(at, std::string::npos);
  int expectedLine = 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
  text.replace(at, c.find.size(), c.replace);
  try {
    ParseManifest(text);
    FAIL() << "accepted";
  } catch (const SourceError& e) {
    EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    // A missing value is reported at its section's header, the rest where they stand.
    if (std::string(c.name) != "missing value" && std::string(c.name) != "value twice") {
      EXPECT_EQ(e.line(), expectedLine);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ManifestFaults, testing::ValuesIn(kBroken));

// Reading goes on: every faulty line is named, and a value with characters
// the screen cannot show still counts as given, each such character a '?'
// named at its column (a broken UTF-8 sequence once sent the reader round
// in circles).
TEST(Manifest, NamesEveryFaultAndKeepsTheValuesItCanRead) {
  std::string text = FixtureManifest();
  // In order: Fix, a lone 80h, E2h 80h without a third byte, ure, a blank, then a whole U+2014.
  // Counted from 0, the stray bytes lie at 3, 4 and 5 and the dash at 10, which gives the offsets
  // below.
  text.replace(text.find("Fixture Trivia!"), 15, "Fix\x80\xE2\x80ure \xE2\x80\x94 Trivia");
  text.replace(text.find("[credit 3]"), 10, "[credit 9]");
  ManifestRead read = ReadManifest(text);
  EXPECT_NE(std::string(read.faults[0].what()).find("unknown section [credit 9]"), std::string::npos);
  const ManifestValue& title = read.manifest.entries[6].title;
  EXPECT_EQ(title.text, "Fix???ure ? Trivia");  // three stray bytes, then a dash the PC lacks
  const int offsets[] = {3, 4, 5, 10};
  // One unknown section, four characters and one missing value. The section comes first because it
  // stands above entry 7. Renaming its header left [credit 3] without a text, and that fault
  // closes the list.
  ASSERT_EQ(read.faults.size(), 6u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(read.faults[i + 1].line(), title.line);
    // title.column is where the value's first character stands, after the opening quote, so the
    // offsets add to it directly.
    EXPECT_EQ(read.faults[i + 1].column(), title.column + offsets[i]);
    EXPECT_FALSE(read.faults[i + 1].hint().empty());
  }
  EXPECT_EQ(read.manifest.entries[7].title.text, "Fixture Local Scenes");  // and on after it
  EXPECT_NE(std::string(read.faults[5].what()).find("[credit 3] needs a 'text'"), std::string::npos);
}

TEST(TextLoader, MapsUtf8ToCodePage437Lines) {
  // é becomes 82h, ─ C4h and ░ B0h. CR LF and a bare LF both end a line, and the last newline does
  // not open a fourth.
  auto lines = LoadTextLines("caf\xC3\xA9 \xE2\x94\x80\xE2\x96\x91\r\n\nend\n");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "caf\x82 \xC4\xB0");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "end");
}

TEST(TextLoader, AnUnterminatedLastLineStillCounts) {
  EXPECT_EQ(LoadTextLines("a\nb").size(), 2u);
  EXPECT_EQ(LoadTextLines("a\nb\n\n").size(), 3u);  // a trailing empty line is a line
}

struct BadText {
  const char* text;
  int line, column;
  const char* message;
};

TEST(TextLoader, RejectsWhatTheScreenCannotShowAtLineAndColumn) {
  // Lines and columns count from 1. The second case has two curly quotes, and the exception names
  // the first. In the fourth the column is that of the lead byte C3h, which no continuation byte
  // follows.
  const BadText cases[] = {
      {"ok\nab\tc\n", 2, 3, "control character U+0009"},
      {"ok\n\xE2\x80\x9Cquoted\xE2\x80\x9D\n", 2, 1, "U+201C is not in code page 437"},
      {"\xE2\x98\xBA smile\n", 1, 1, "below 20h"},  // U+263A is byte 01h
      {"ab\xC3\n", 1, 3, "not UTF-8"},
      {"x\x7F\n", 1, 2, "control character U+007F"},
  };
  for (const BadText& c : cases) {
    try {
      LoadTextLines(c.text);
      // ADD_FAILURE, unlike FAIL, does not return, so the remaining cases still run.
      ADD_FAILURE() << c.text << ": accepted";
    } catch (const SourceError& e) {
      EXPECT_EQ(e.line(), c.line) << c.text;
      EXPECT_EQ(e.column(), c.column) << c.text;
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace issuec
