// The image issuec generates from the valid fixture, read back through the
// IssueImage accessors the reader uses.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "issue_format/issue_image.h"
#include "issue_format/issue_layout.h"

namespace {

using reader::kIssueImage;
namespace layout = reader::layout;

std::string_view View(const std::uint8_t* p, std::size_t n) {
  return {reinterpret_cast<const char*>(p), n};
}

TEST(GeneratedImage, FarewellIsTheDollarStringWithLfCrBreaks) {
  std::string want = "\n\r\n\rZINTRA ... reader coded by Coder Fixture!!\n\r\n\r"
                     "-  =  THE FIXTURE ART AND TEXT GUILD  =  -\n\r\n\r$";
  ASSERT_EQ(want.size(), 97u);
  EXPECT_EQ(View(kIssueImage.farewellMessage.data(), 97), want);
}

TEST(GeneratedImage, CreditsRightAlignedTitlesPaddedLabelsCentred) {
  EXPECT_EQ(View(kIssueImage.Credit(2), 30), std::string(8, ' ') + "\xC4\xC4 Coder Fixture [FIX]");
  EXPECT_EQ(View(kIssueImage.Credit(8), 30), std::string(8, ' ') + "\xC4\xC4 [The Fixture Staff]");
  EXPECT_EQ(View(kIssueImage.Title(9), 26), "The Essay 09" + std::string(14, ' '));
  const int net = layout::EntryNumberOf(reader::MenuId::Articles, 1);
  EXPECT_EQ(View(kIssueImage.Label(net), 22), std::string(9, ' ') + "Net" + std::string(10, ' '));
  const int reviews = layout::EntryNumberOf(reader::MenuId::Reviews, 1);
  EXPECT_EQ(View(kIssueImage.Label(reviews), 21), "    Issue Reviews    ");
  EXPECT_EQ(View(kIssueImage.BarLabel(reader::MenuId::Info), 10), "QoRIX Info");
  EXPECT_EQ(View(kIssueImage.BarLabel(reader::MenuId::Quit), 4), "Quit");
  EXPECT_EQ(kIssueImage.BoxPicture(reader::MenuId::Quit).size(), 0u);
}

TEST(GeneratedImage, TextsStoredInStorageOrderAndReachedThroughTheTable) {
  // Storage order Info 1-4, Articles 1, 2, 5, 4, 3, 6, 7, Reviews 1-2.
  const auto& offsets = kIssueImage.textOffsets;
  EXPECT_EQ(offsets[1 - 1], 0u);
  EXPECT_EQ(offsets[9 - 1], offsets[6 - 1] + 4560);
  EXPECT_EQ(offsets[8 - 1], offsets[9 - 1] + 2720);
  EXPECT_EQ(offsets[7 - 1], offsets[8 - 1] + 4400);
  EXPECT_EQ(offsets[13 - 1] + 848, kIssueImage.entryTexts.size());

  // Line 3 (0-based 2) of entry 7 is the fixture file's third line, padded.
  std::ifstream in(std::string(ISSUEC_FIXTURE_DIR) + "/07-trivia.txt");
  std::string line;
  for (int n = 0; n < 3; ++n) std::getline(in, line);
  std::string want = line.substr(0, line.find("\xE2\x94\x80")) + "\xC4\xC4";
  EXPECT_EQ(View(kIssueImage.TextLine(7, 2), want.size()), want);
  // Entry 1's last line: 79 cells, and the news text's first cell is coloured.
  EXPECT_EQ(kIssueImage.TextLine(1, 0)[1], 0x16);  // ESC[0;33;44m: brown (no bold) on blue
}

}  // namespace
