// The issue image as a file (what the web kit's reader reads when the page
// starts it) and `issuec web`, which copies the kit and writes that file for
// an issue. The image here is the one the build compiled from the fixture.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "issue_format/image_bytes.h"

namespace {

namespace fs = std::filesystem;
using reader::kIssueImage;

using ImageFile = std::array<std::uint8_t, reader::kImageFileBytes>;

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string, so
// a match with a text that is not empty also shows that the file exists.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Writes the image as a file's bytes, in a string so that two images can be compared with ==. The
// array has the file's full fixed size and lives on the heap to spare the stack.
std::string FileOf(const reader::IssueImage& image) {
  auto bytes = std::make_unique<ImageFile>();
  reader::WriteImageFile(image, *bytes);
  return std::string(bytes->begin(), bytes->end());
}

// Writes the image, reads it into a fresh one and writes that again: both files must be equal. The
// fields are then compared one by one, since a field that neither the writer nor the reader
// handled would leave the two files equal all the same.
TEST(ImageFile, ReadsBackEveryItem) {
  const std::string file = FileOf(kIssueImage);
  ASSERT_EQ(file.substr(0, reader::kImageHeader.size()), reader::kImageHeader);
  auto image = std::make_unique<reader::IssueImage>();
  ASSERT_TRUE(reader::ReadImageFile(
      std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()), *image));
  EXPECT_EQ(FileOf(*image), file);
  EXPECT_EQ(image->backgroundPicture, kIssueImage.backgroundPicture);
  EXPECT_EQ(image->textOffsets, kIssueImage.textOffsets);
  EXPECT_EQ(image->entryTexts, kIssueImage.entryTexts);
  EXPECT_EQ(image->names, kIssueImage.names);
  EXPECT_EQ(image->farewellMessage, kIssueImage.farewellMessage);
}

TEST(ImageFile, RefusesWhatIsNoImageAndLeavesTheImageAlone) {
  std::string file = FileOf(kIssueImage);
  auto image = std::make_unique<reader::IssueImage>(kIssueImage);
  auto bytes = [](const std::string& s) { return std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()); };
  std::string otherHeader = file;
  // The length stays right, so this file can only be refused for its content; the other two are
  // one byte too short and one too long.
  otherHeader[7] = 'X';
  for (const std::string& wrong : {file.substr(0, file.size() - 1), file + "!", otherHeader})
    EXPECT_FALSE(reader::ReadImageFile(bytes(wrong), *image));
  EXPECT_EQ(FileOf(*image), file);
}

class IssuecWeb : public testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("issuec-web-" + std::to_string(getpid()));
    // A folder left under the same process number would otherwise bring its old files into the
    // test.
    fs::remove_all(root_);
    fs::create_directories(root_ / "kit");
    for (const char* name : {"index.html", "reader.js", "reader.wasm", "applyform.wasm"})
      std::ofstream(root_ / "kit" / name) << "kit's " << name;
  }
  void TearDown() override { fs::remove_all(root_); }

  // Runs `issuec web` with the kit's folder in the environment and returns the exit status, or -1
  // if the shell did not exit normally. The shell empties the log on each run, so `errors` holds
  // the messages of this run alone.
  int Web(const std::string& issue, const fs::path& out, const fs::path& kit, std::string* errors = nullptr) {
    const fs::path log = root_ / "log";
    const std::string command = "ZINTRA_WEB_KIT='" + kit.string() + "' " + ISSUEC_PATH + " web '" + issue + "' '" +
                                out.string() + "' >/dev/null 2>'" + log.string() + "'";
    const int status = std::system(command.c_str());
    if (errors) *errors = ReadAll(log);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path root_;
};

TEST_F(IssuecWeb, CopiesTheKitAndWritesTheIssuesImage) {
  // The checks below read the site's files, so the test stops here if it was not made.
  ASSERT_EQ(Web(ISSUEC_FIXTURE_DIR, root_ / "site", root_ / "kit"), 0);
  EXPECT_EQ(ReadAll(root_ / "site" / "reader.wasm"), "kit's reader.wasm");
  EXPECT_EQ(ReadAll(root_ / "site" / "index.html"), "kit's index.html");
  // The built-in image comes from the same fixture, so the file must match it byte for byte.
  EXPECT_EQ(ReadAll(root_ / "site" / "issue.bin"), FileOf(kIssueImage));
  // Again over the site it made: the issue is replaced.
  EXPECT_EQ(Web(ISSUEC_FIXTURE_DIR, root_ / "site", root_ / "kit"), 0);
}

TEST_F(IssuecWeb, RefusesABrokenIssueAFolderOfOtherFilesAndAMissingKit) {
  std::string errors;
  fs::copy(ISSUEC_FIXTURE_DIR, root_ / "broken");
  // Opening the file for writing empties the copy first, which leaves entry 13 with the single
  // line the message counts.
  std::ofstream(root_ / "broken" / "13-picks.txt") << "one line\n";
  EXPECT_EQ(Web((root_ / "broken").string(), root_ / "site", root_ / "kit", &errors), 1);
  EXPECT_NE(errors.find("13-picks.txt:1:1: entry 13: the text has 1 lines"), std::string::npos) << errors;
  // The issue is judged before the output folder is made, so a broken one leaves no half-built
  // site.
  EXPECT_FALSE(fs::exists(root_ / "site"));

  fs::create_directories(root_ / "mine");
  std::ofstream(root_ / "mine" / "notes.txt") << "mine\n";
  EXPECT_EQ(Web(ISSUEC_FIXTURE_DIR, root_ / "mine", root_ / "kit", &errors), 1);
  EXPECT_NE(errors.find("holds other files"), std::string::npos) << errors;
  EXPECT_EQ(ReadAll(root_ / "mine" / "notes.txt"), "mine\n");

  // The first run left no site behind, so the kit is all that can be refused here.
  EXPECT_EQ(Web(ISSUEC_FIXTURE_DIR, root_ / "site", root_ / "no-kit", &errors), 1);
  EXPECT_NE(errors.find("build it once with tools/build-web.sh"), std::string::npos) << errors;
}

}  // namespace
