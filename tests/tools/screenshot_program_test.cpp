// The built screenshot tool as the README uses it: its usage, and that the
// pictures it makes leave nothing behind but the picture.
#include <stdlib.h>

#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "process.h"

namespace {

namespace fs = std::filesystem;
using test_support::RunCommand;

class ScreenshotTool : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "screenshot-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the tool with `arguments` in the test's directory.
  test_support::CommandResult Run(const std::string& arguments) {
    return RunCommand("cd '" + dir_.string() + "' && '" SCREENSHOT_BINARY "' " + arguments + " 2>stderr.out");
  }
  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.insert(entry.path().filename().string());
    return names;
  }
  fs::path dir_;
};

TEST_F(ScreenshotTool, HelpPrintsTheUsageAndSucceeds) {
  const auto run = Run("--help");
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.output.rfind("usage: screenshot ", 0), 0u) << run.output;
  EXPECT_EQ(test_support::ReadFile((dir_ / "stderr.out").string()), "");
}

TEST_F(ScreenshotTool, WrongArgumentsGiveTheUsageOnStandardErrorAndFail) {
  const auto run = Run("reader");
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(run.output, "");
  EXPECT_NE(test_support::ReadFile((dir_ / "stderr.out").string()).find("usage: screenshot "), std::string::npos);
}

// The form writes WEXLNET.APP wherever it runs; the tool runs it elsewhere.
TEST_F(ScreenshotTool, TheFormLeavesNoApplicationInTheCurrentDirectory) {
  const auto run = Run("applyform 'Night Owl\\r555\\r' out.png");
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(Files(), (std::set<std::string>{"out.png", "stderr.out"}));
  EXPECT_EQ(test_support::ReadFile((dir_ / "out.png").string()).substr(0, 8), "\x89PNG\r\n\x1a\n");
}

}  // namespace
