// The palette mode of a real run through xterm.js (headless, driven by
// xtermjs_terminal.mjs as the terminal that answers the colour queries
// from its theme): the form is typed through to its end, and the palette
// xterm.js parsed is checked frame by frame. Once the form shows, its 16
// entries hold the VGA colours; in the closing fade each frame leaves them
// where the DAC then is (every component one step darker a pass); at the
// end, by the form's own end or by SIGTERM in the fade, the user's 18
// colours are back exactly. Skipped where node, @xterm/headless (npm ci in
// bench/) or util-linux `script` is missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"

namespace hardening {
namespace {

using Palette = std::vector<std::string>;  // entries 0-15, text, background: rrggbb

struct TerminalRun {
  Palette theme, final;
  std::vector<Palette> frames;
  int steps = -1;
  std::string status;
  std::vector<std::string> rows;
};

Palette Split(const std::string& list) {
  Palette palette;
  std::stringstream in(list);
  for (std::string item; std::getline(in, item, ',');) palette.push_back(item);
  return palette;
}

TerminalRun Parse(const std::string& output) {
  TerminalRun run;
  std::stringstream in(output);
  for (std::string line; std::getline(in, line);) {
    const std::size_t space = line.find(' ');
    const std::string key = line.substr(0, space), value = space == std::string::npos ? "" : line.substr(space + 1);
    if (key == "theme") run.theme = Split(value);
    else if (key == "frame") run.frames.push_back(Split(value));
    else if (key == "final") run.final = Split(value);
    else if (key == "steps") run.steps = std::atoi(value.c_str());
    else if (key == "status") run.status = value;
    else if (key == "row") run.rows.push_back(value);
  }
  return run;
}

// The VGA text colours in the terminal's (ANSI) order, as the DAC holds
// them: six bits a component.
constexpr std::array<std::array<int, 3>, 16> kVga = {{
    {0, 0, 0},    {42, 0, 0},   {0, 42, 0},   {42, 21, 0},  {0, 0, 42},   {42, 0, 42},
    {0, 42, 42},  {42, 42, 42}, {21, 21, 21}, {63, 21, 21}, {21, 63, 21}, {63, 63, 21},
    {21, 21, 63}, {63, 21, 63}, {21, 63, 63}, {63, 63, 63},
}};

// Entry `ansi` after `passes` passes of the fade, in eight bits a
// component (the six bits repeated into the low two).
std::string Faded(int ansi, int passes) {
  char hex[8];
  int c[3];
  for (int i = 0; i < 3; ++i) {
    const int six = std::max(kVga[ansi][i] - passes, 0);
    c[i] = (six << 2) | (six >> 4);
  }
  std::snprintf(hex, sizeof hex, "%02x%02x%02x", c[0], c[1], c[2]);
  return hex;
}

// How many passes of the fade the frame's 16 entries show; -1: none.
int PassesShown(const Palette& frame) {
  for (int passes = 0; passes <= 63; ++passes) {
    bool all = frame.size() == 18;
    for (int ansi = 0; all && ansi < 16; ++ansi) all = frame[ansi] == Faded(ansi, passes);
    if (all) return passes;
  }
  return -1;
}

struct Case {
  const char* name;
  bool sigtermInFade;
};
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class FormPaletteInXtermJs : public testing::TestWithParam<Case> {};

TEST_P(FormPaletteInXtermJs, EntriesFollowTheDacAndTheUsersColoursComeBack) {
  const std::filesystem::path modules = ZINTRA_BENCH_DIR;
  if (std::system("command -v node >/dev/null 2>&1 && command -v script >/dev/null 2>&1") != 0 ||
      !std::filesystem::exists(modules / "node_modules" / "@xterm" / "headless"))
    GTEST_SKIP() << "node, script or @xterm/headless (npm ci in bench/) not installed";
  const Case& c = GetParam();
  const std::filesystem::path directory =
      std::filesystem::temp_directory_path() / ("zintra-xtermjs-" + std::to_string(getpid()) + "-" + c.name);
  std::filesystem::create_directories(directory);

  // Each answer typed once the last shows; the key that ends the prompt.
  std::string steps = "[";
  std::string shown = "Complete O Meter";
  for (int n = 1; n <= 15; ++n) {
    const std::string answer = "answer" + std::to_string(n) + "x";
    steps += R"({"waitFor":")" + shown + R"(","type":")" + answer + R"("},)";
    steps += R"({"waitFor":")" + answer + R"(","type":"\r"},)";
    shown = answer;
  }
  steps += R"({"waitFor":"Press any key","type":"x"})";
  // SIGTERM ten frames into the closing fade (the first frame is the form's).
  if (c.sigtermInFade) steps += R"(,{"frames":11,"signal":"SIGTERM"})";
  steps += "]";
  std::ofstream(directory / "steps.json") << steps;

  const std::string command = "cd '" + directory.string() + "' && node '" ZINTRA_XTERMJS_TERMINAL "' '" +
                              modules.string() + "' steps.json '" APPLYFORM_BINARY "'";
  const std::string output = test_support::RunCommand(command).output;
  std::filesystem::remove_all(directory);
  const TerminalRun run = Parse(output);

  ASSERT_EQ(run.theme.size(), 18u) << output;
  EXPECT_EQ(run.status, c.sigtermInFade ? "143" : "0") << output;
  EXPECT_EQ(run.steps, c.sigtermInFade ? 32 : 31) << "the form did not get through its steps\n" << output;

  // The frames: the form in the VGA colours (the mode is on: the terminal
  // answered every entry), then the closing fade, each frame further in.
  // The text and background colours stay the user's throughout.
  ASSERT_GE(run.frames.size(), 2u) << output;
  EXPECT_EQ(PassesShown(run.frames.front()), 0) << "the form's entries are not the VGA colours\n" << output;
  int passes = 0;
  for (const Palette& frame : run.frames) {
    const int shownPasses = PassesShown(frame);
    ASSERT_GE(shownPasses, 0) << "a frame's entries are no step of the fade: " << testing::PrintToString(frame);
    if (&frame != &run.frames.front()) {
      EXPECT_GT(shownPasses, passes) << "a frame went back in the fade or repeated it";
    }
    passes = shownPasses;
    EXPECT_EQ(frame[16], run.theme[16]);
    EXPECT_EQ(frame[17], run.theme[17]);
  }
  if (c.sigtermInFade) {
    EXPECT_LT(passes, 63) << "the fade ran to its end despite SIGTERM";
  } else {
    EXPECT_EQ(passes, 63) << "the fade did not reach black";
    EXPECT_GE(run.frames.size(), 32u) << "too few of the fade's 63 steps were drawn";
    bool thanks = false;
    for (const std::string& row : run.rows)
      thanks = thanks || row.find("Thank you for applying to WEXLnet.") != std::string::npos;
    EXPECT_TRUE(thanks) << "the closing text is not on the screen\n" << output;
  }
  EXPECT_EQ(run.final, run.theme) << "the user's colours are not back";
}

INSTANTIATE_TEST_SUITE_P(Ends, FormPaletteInXtermJs,
                         testing::Values(Case{"NormalEnd", false}, Case{"SigtermInTheFade", true}),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hardening
