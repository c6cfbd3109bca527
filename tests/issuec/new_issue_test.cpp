// `issuec new`: the issue it makes checks clean, compiles into an image the
// reader takes (this test links the image the build compiled from a fresh
// `issuec new`), and a folder that holds files is left alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "issue_format/issue_image.h"
#include "issue_format/issue_layout.h"

namespace {

namespace fs = std::filesystem;
namespace layout = reader::layout;
using reader::kIssueImage;

// The image's fields are fixed runs of bytes, so the length comes from the caller. The view
// borrows the bytes; here they lie in kIssueImage, which outlives it.
std::string_view View(const std::uint8_t* p, std::size_t n) { return {reinterpret_cast<const char*>(p), n}; }

// Runs the tool through the shell and returns its exit status, or -1 when the shell did not exit
// normally. `arguments` reaches the shell as it stands, so callers quote their paths. Standard
// output is dropped; standard error goes to a log named after the process and is read back only if
// `errors` is given.
int RunIssuec(const std::string& arguments, std::string* errors = nullptr) {
  fs::path log = fs::temp_directory_path() / ("issuec-new-" + std::to_string(getpid()) + ".log");
  int status = std::system((std::string(ISSUEC_PATH) + " " + arguments + " >/dev/null 2>'" + log.string() + "'").c_str());
  if (errors) {
    std::ifstream in(log);
    std::stringstream s;
    s << in.rdbuf();
    *errors = s.str();
  }
  fs::remove(log);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(NewIssue, KeepsEveryRuleAsItStands) {
  fs::path folder = fs::temp_directory_path() / ("issuec-new-" + std::to_string(getpid()));
  // `new` refuses a folder that holds files, so leftovers under the same process number would fail
  // the next step.
  fs::remove_all(folder);
  ASSERT_EQ(RunIssuec("new '" + folder.string() + "'"), 0);
  std::string errors;
  EXPECT_EQ(RunIssuec("check '" + folder.string() + "'", &errors), 0);
  // The exit status alone is not enough: the fresh issue must also bring no message at all.
  EXPECT_EQ(errors, "");
  fs::remove_all(folder);
}

TEST(NewIssue, LeavesAFolderThatHoldsFilesAlone) {
  fs::path folder = fs::temp_directory_path() / ("issuec-new-full-" + std::to_string(getpid()));
  fs::create_directories(folder);
  std::ofstream(folder / "manifest.txt") << "mine\n";
  std::string errors;
  EXPECT_EQ(RunIssuec("new '" + folder.string() + "'", &errors), 1);
  EXPECT_NE(errors.find("already holds files"), std::string::npos) << errors;
  std::ifstream in(folder / "manifest.txt");
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "mine");
  fs::remove_all(folder);
}

// The texts say what they are and what limits they keep.
TEST(NewIssue, EachTextSaysItsRoleAndLimits) {
  // Lines count from 0 here, so 1 is the second. A line is 80 bytes, padded with blanks, which the
  // comparison below cuts off.
  const std::string second(reinterpret_cast<const char*>(kIssueImage.TextLine(10, 1)), 80);
  EXPECT_EQ(second.substr(0, second.find_last_not_of(' ') + 1), "Entry 10: a poem.");
  const std::string third(reinterpret_cast<const char*>(kIssueImage.TextLine(10, 2)), 80);
  EXPECT_NE(third.find("Exactly 14 lines of at most 80 columns; the last line at most 38."), std::string::npos) << third;
  const std::uint8_t* news = kIssueImage.TextLine(1, 2);  // coloured: character, attribute
  std::string newsLine;
  // Each column takes two bytes, so column 79 has its character at byte 158; the attributes
  // between are skipped.
  for (int i = 0; i < 80; ++i) newsLine += static_cast<char>(news[2 * i]);
  EXPECT_NE(newsLine.find("Exactly 85 lines"), std::string::npos) << newsLine;
}

TEST(NewIssue, CompilesIntoAnImageWithItsPlaceholders) {
  // Short texts are padded to their field: 15 characters and 11 blanks make the title's 26.
  EXPECT_EQ(View(kIssueImage.Title(1), 26), "Title 1 ......." + std::string(11, ' '));
  EXPECT_EQ(View(kIssueImage.Label(13), 21), "      Top Picks      ");
  EXPECT_EQ(kIssueImage.Name(13), "top-picks");
  // The credit is set to the right: 10 blanks, two line characters and 18 more characters fill its
  // 30 columns.
  EXPECT_EQ(View(kIssueImage.Credit(8), 30), std::string(10, ' ') + "\xC4\xC4 [The Whole Staff]");
  const std::string farewell(reinterpret_cast<const char*>(kIssueImage.farewellMessage.data()), 97);
  EXPECT_NE(farewell.find("ZINTRA ... reader coded by Coder Name"), std::string::npos);
  // Row 22 is cells 1760 to 1839, and each of them must hold the thin line.
  for (int c = 0; c < 80; ++c) EXPECT_EQ(kIssueImage.backgroundPicture[22 * 80 + c].character, 0xC4);
}

}  // namespace
