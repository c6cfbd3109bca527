// Each entry's text as the plain-text outputs see it, against its source
// file: a .txt file's UTF-8 lines, an .ans file's cells decoded as the
// issue compiler decodes them, colours included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "issue_format/issue_image.h"
#include "issue_sources.h"
#include "reader/entry_text.h"

namespace {

using reader::ColourRun;
using reader::EntryLine;
using reader::kIssueImage;
using reader::testing::SourceLine;
using reader::testing::SourceLines;
namespace layout = reader::layout;

// A run's cells by column: its text's glyphs one after the other.
void ExpectRunsColourTheirCells(const EntryLine& line, const SourceLine& source, int entry, int n) {
  // Counts UTF-8 bytes while column counts cells. They drift apart on box glyphs: U+2500 adds
  // three bytes but one column.
  std::size_t covered = 0;
  int column = 0;
  for (const ColourRun& run : line.Runs()) {
    // Runs must follow each other without gap or overlap, so each begins at the byte where the
    // previous ones ended.
    ASSERT_EQ(run.begin, covered) << "entry " << entry << " line " << n << ": runs leave a gap";
    covered += run.length;
    const std::string_view text = line.Text(run);
    for (std::size_t i = 0; i < text.size(); ++column) {
      const auto lead = static_cast<unsigned char>(text[i]);
      const bool blank = text[i] == ' ';
      // The lead byte gives the glyph's length. Three bytes is the longest case needed, because
      // the code page 437 glyphs all lie below U+10000.
      i += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
      const console::Attribute want = source.attributes[column];
      const std::string where = "entry " + std::to_string(entry) + " line " + std::to_string(n) +
                                " column " + std::to_string(column);
      // A blank shows only its background, and a run may absorb blanks of another foreground, so
      // only the high four bits are compared. A blank stored as 0x17 inside a 0x1E run passes,
      // since both have background 1.
      if (blank) EXPECT_EQ(run.attribute >> 4, want >> 4) << where;
      else EXPECT_EQ(run.attribute, want) << where;
    }
  }
  // Together with the gap check this proves the runs reach the end of the line.
  EXPECT_EQ(covered, line.Utf8().size()) << "entry " << entry << " line " << n;
}

TEST(EntryText, EveryEntryIsItsSourceLineForLine) {
  for (int entry = 1; entry <= reader::kEntryCount; ++entry) {
    const std::vector<SourceLine> source = SourceLines(entry);
    // Stops the test on a mismatch, because the callback below uses n as an index into source.
    ASSERT_EQ(static_cast<int>(source.size()), layout::Entry(entry).lines) << "entry " << entry;
    int n = 0;
    reader::ForEachEntryLine(kIssueImage, entry, [&](const EntryLine& line) {
      EXPECT_EQ(line.Utf8(), source[n].text) << "entry " << entry << " line " << n;
      if (reader::HasColours(entry)) ExpectRunsColourTheirCells(line, source[n], entry, n);
      else if (!line.Utf8().empty()) {
        // Entries without colours give one run for the whole line, and the size is asserted before
        // the run is read. A failed assertion leaves only this callback, skipping the increment of
        // n, so later lines may then be reported as wrong too.
        ASSERT_EQ(line.Runs().size(), 1u);
        EXPECT_EQ(line.Runs()[0].attribute, reader::kPlainTextAttribute);
      }
      ++n;
    });
    // Catches a walk that ends early, which the comparisons inside the callback would not notice.
    EXPECT_EQ(n, layout::Entry(entry).lines);
  }
}

struct RunCase {
  const char* what;
  std::vector<console::Cell> cells;
  std::string utf8;
  std::vector<std::pair<console::Attribute, std::string>> runs;
};

TEST(EntryText, CellsBecomeGlyphsAndRunsOfOneColour) {
  // In the first case the blank's 0x17 shares background 1 with the 0x1E around it, so one run
  // covers all three cells. In the third, the blank's background 1 differs from x's 0, so a new
  // run starts at the blank and y joins it.
  const RunCase cases[] = {
      {"a blank keeps the run of its background", {{'A', 0x1E}, {' ', 0x17}, {'B', 0x1E}}, "A B", {{0x1E, "A B"}}},
      {"leading blanks take the next cell's colour", {{' ', 0x07}, {'x', 0x0C}}, " x", {{0x0C, " x"}}},
      {"a blank on another background splits", {{'x', 0x07}, {' ', 0x17}, {'y', 0x17}}, "x y",
       {{0x07, "x"}, {0x17, " y"}}},
      {"a foreground change splits", {{'a', 0x0E}, {'b', 0x0F}}, "ab", {{0x0E, "a"}, {0x0F, "b"}}},
      {"trailing blanks go, coloured or not", {{'x', 0x07}, {' ', 0x07}, {' ', 0x40}, {0x00, 0x07}}, "x", {{0x07, "x"}}},
      {"a line of blanks is empty", {{' ', 0x07}, {0x00, 0x1F}}, "", {}},
      {"00h inside a line is a blank", {{'a', 0x07}, {0x00, 0x07}, {'b', 0x07}}, "a b", {{0x07, "a b"}}},
      {"box and shade glyphs are Unicode's", {{0xC4, 0x03}, {0xB0, 0x03}, {0xDB, 0x03}, {0x01, 0x03}},
       "\u2500\u2591\u2588\u263A", {{0x03, "\u2500\u2591\u2588\u263A"}}},
  };
  for (const RunCase& c : cases) {
    reader::CellText text;
    for (const console::Cell& cell : c.cells) text.Append(cell.character, cell.attribute);
    // Trimming waits until every cell is in, since a blank is trailing only if no glyph follows
    // it. In the trailing-blanks case the blank on background 4 disappears along with its run,
    // leaving just the x.
    text.TrimEnd();
    EXPECT_EQ(text.Utf8(), c.utf8) << c.what;
    // Runs are compared by the text they cover, not by byte offsets, so the expected values can be
    // written as plain strings.
    std::vector<std::pair<console::Attribute, std::string>> runs;
    for (const ColourRun& run : text.Runs()) runs.emplace_back(run.attribute, std::string(text.Text(run)));
    EXPECT_EQ(runs, c.runs) << c.what;
  }
}

TEST(EntryText, FieldsLoseTheirPaddingAtBothEnds) {
  // The two blanks at each end go, but the one between the line glyphs and the name stays.
  const std::uint8_t credit[] = {' ', ' ', 0xC4, 0xC4, ' ', 'V', 'e', 'x', 'a', ' ', ' '};
  EXPECT_EQ(reader::ReadField(credit, sizeof credit).Utf8(), "\u2500\u2500 Vexa");
  EXPECT_EQ(reader::ReadField(kIssueImage.Title(1), reader::kTitleWidth).Utf8(), "ZINTRA News #07");
}

}  // namespace
