// Enter on Quit: the cleared screen with the farewell message from the
// top-left corner, the normal cursor, exit code 0.
#include <gtest/gtest.h>

#include <string>

#include "expected_screens.h"
#include "issue_images.h"
#include "reader/run_reader.h"

namespace reader::testing {
namespace {

using namespace keys;

// The farewell's bytes before its '$'.
std::string FarewellBytes(const IssueImage& image) {
  std::string out;
  for (std::uint8_t b : image.farewellMessage) {
    if (b == '$') break;
    out += static_cast<char>(b);
  }
  return out;
}

class Quitting : public OnEachImage {};

TEST_P(Quitting, ClearsTheScreenPrintsTheFarewellFromTheTopLeftAndExitsWithZero) {
  for (const std::string& keys : {Left + Enter, Enter + Down + Esc + Left + Enter,
                                  ToEntry(12) + Esc + Right + Enter}) {
    const console::ScriptedRun run = RunOn(image(), keys);
    ASSERT_TRUE(run.ended);
    EXPECT_FALSE(run.brokeOff);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.display.cursorShape, 0x0607);

    // Each LF CR pair moves to column 0 of the next row: two blank rows, the
    // first line on row 2, two more, the second on row 4, two more.
    const std::string bytes = FarewellBytes(image());
    ASSERT_EQ(bytes.size(), 96u);
    Screen expected(kModeSetBlank);
    expected.Put(2, 0, reinterpret_cast<const std::uint8_t*>(bytes.data()) + 4, 42, 0x07);
    expected.Put(4, 0, reinterpret_cast<const std::uint8_t*>(bytes.data()) + 50, 42, 0x07);
    EXPECT_EQ(Differences(expected, run.display), "");
    EXPECT_EQ(run.display.cursorRow, 6);
    EXPECT_EQ(run.display.cursorColumn, 0);
    EXPECT_EQ(run.standardOutput, "");
  }
}

TEST_P(Quitting, WithStandardOutputRedirectedTheFarewellGoesThereAndTheScreenStaysCleared) {
  const console::ScriptedRun run = RunOn(image(), Left + Enter, /*standardOutputIsScreen=*/false);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.standardOutput, FarewellBytes(image()));
  EXPECT_EQ(Differences(Screen(kModeSetBlank), run.display), "");
}

TEST_P(Quitting, ABreakEndsTheReaderAtOnceWithoutTheFarewell) {
  for (const std::string& before : {Right + Enter, ToEntry(9) + PgDn}) {
    console::ScriptedBackend backend(before);
    backend.AddBreak();
    backend.AddKeys(Esc + Left + Left + Enter);  // would quit, were the break not the end
    console::Pc pc(backend);
    console::ProgramEnd end{};
    try {
      RunReaderOn(pc, image());
    } catch (const console::ProgramEnd& e) {
      end = e;
    }
    EXPECT_EQ(end.kind, console::ProgramEnd::Kind::Break);
    EXPECT_EQ(backend.standardOutput(), "");
    EXPECT_TRUE(console::CursorHidden(pc.display().cursorShape));
  }
}

INSTANTIATE_TEST_SUITE_P(Issues, Quitting, ::testing::ValuesIn(IssueImages()), ImageName);

}  // namespace
}  // namespace reader::testing
