// The palette mode through the form's closing fade, on a terminal that
// reports its palette: the fade is drawn by setting palette entries alone
// (the harness's libvterm applies them, so the screen darkens as on a real
// terminal), each fade frame small, and the user's palette back at the end,
// whether the form ends by itself or by SIGTERM during the fade.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "phases.h"
#include "pty_terminal.h"

namespace hardening {
namespace {

const Phase& FindPhase(const std::string& name) {
  for (const Phase& phase : Phases())
    if (name == phase.name) return phase;
  ADD_FAILURE() << "no phase " << name;
  return Phases().front();
}

// The synchronized frames that hold nothing but OSC 4 sets of entries 0-15.
std::vector<std::string> PaletteOnlyFrames(const std::string& output) {
  const std::string begin = "\x1b[?2026h", end = "\x1b[?2026l";
  std::vector<std::string> frames;
  for (std::size_t at = output.find(begin); at != std::string::npos; at = output.find(begin, at + 1)) {
    const std::size_t stop = output.find(end, at);
    if (stop == std::string::npos) break;
    const std::string body = output.substr(at + begin.size(), stop - at - begin.size());
    std::size_t p = 0;
    bool only = !body.empty();
    while (only && p < body.size()) {
      const std::size_t close = body.find("\x1b\\", p);
      if (body.compare(p, 4, "\x1b]4;") != 0 || close == std::string::npos) {
        only = false;
        break;
      }
      p = close + 2;
    }
    if (only) frames.push_back(begin + body + end);
  }
  return frames;
}

struct Case {
  const char* name;
  int signal;  // 0: the form ends by itself
};
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class PaletteModeFade : public testing::TestWithParam<Case> {};

TEST_P(PaletteModeFade, SetsOnlyChangedEntriesAndGivesThePaletteBack) {
  const Case& c = GetParam();
  const std::filesystem::path directory =
      std::filesystem::temp_directory_path() / ("zintra-palette-" + std::to_string(getpid()));
  std::filesystem::create_directories(directory);
  PtyTerminal terminal({.binary = APPLYFORM_BINARY, .directory = directory.string()});
  ASSERT_TRUE(terminal.Start());
  // Reached only once the screen libvterm shows has darkened: the cells
  // name palette entries, so the entries set must have reached its palette.
  const Phase& fade = FindPhase("FormClosingFade");
  ASSERT_TRUE(fade.reach(terminal)) << "the closing fade never showed\n" << terminal.Screen();
  if (c.signal != 0) {
    terminal.Pump(250);  // a few fade frames in
    terminal.Signal(c.signal);
    ASSERT_TRUE(terminal.Ended());
    EXPECT_TRUE(WIFSIGNALED(terminal.status()) && WTERMSIG(terminal.status()) == c.signal)
        << terminal.StatusText();
  } else {
    ASSERT_TRUE(fade.settle(terminal)) << terminal.Screen();
    EXPECT_TRUE(WIFEXITED(terminal.status()) && WEXITSTATUS(terminal.status()) == 0) << terminal.StatusText();
  }

  const std::vector<std::string> frames = PaletteOnlyFrames(terminal.output());
  ASSERT_GE(frames.size(), 4u) << "the fade redrew cells instead of setting the palette";
  for (const std::string& frame : frames) EXPECT_LE(frame.size(), 400u) << frame.substr(8, 60);
  EXPECT_FALSE(terminal.alternateScreen());
  EXPECT_EQ(terminal.ModesNow(), terminal.modesBefore());
  std::string why;
  EXPECT_TRUE(terminal.ColoursBack(why)) << why;
  std::filesystem::remove_all(directory);
}

INSTANTIATE_TEST_SUITE_P(Ends, PaletteModeFade,
                         testing::Values(Case{"NormalEnd", 0}, Case{"Sigterm", SIGTERM}),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hardening
