// The whole terminal session in a real terminal: the test program runs in
// a tmux pane from a small shell script that records the terminal's
// settings before and after. Keys go in with send-keys; the pane is read
// with capture-pane.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>

#include "tmux_pane.h"

namespace {

using test_support::TmuxMissing;

// The test program with 256 colours, whatever the host has, between a line
// the shell prints before it and one after.
class TmuxPane : public test_support::TmuxPane {
 public:
  TmuxPane()
      : test_support::TmuxPane({
            .name = "console-term-test",
            .program = "TERMDEMO_PID_FILE=\"$PWD/pid\" '" TERMDEMO_PATH "'",
            .before = "export TERM=tmux-256color; unset COLORTERM\nprintf 'MAINSCREEN-MARK\\n'",
            .after = "printf 'AFTER-MARK\\n'",
        }) {}
};

TEST(TmuxSession, KeysGoInAndTheScreenComesOut) {
  if (TmuxMissing()) GTEST_SKIP() << "tmux is not installed";
  TmuxPane pane;
  pane.Start();
  ASSERT_TRUE(pane.WaitForText("TERMDEMO READY")) << pane.Capture();
  EXPECT_NE(pane.Capture().find("\u2554\u2550\u2550\u2557 \u00e9t\u00e9"), std::string::npos)
      << pane.Capture();
  // The title's colours: yellow on blue as the nearest of the 256 colours.
  const std::string coloured = pane.Capture(true);
  const std::size_t title = coloured.find("TERMDEMO READY");
  ASSERT_NE(title, std::string::npos);
  const std::string before = coloured.substr(0, title);
  EXPECT_NE(before.find("38;5;227"), std::string::npos) << before;
  EXPECT_NE(before.find("48;5;19"), std::string::npos) << before;

  pane.Tmux("send-keys -t 0 Down");
  EXPECT_TRUE(pane.WaitForText("KEYS 00 50")) << pane.Capture();
  pane.Tmux("send-keys -t 0 -l 'x\u00e9'");
  EXPECT_TRUE(pane.WaitForText("KEYS 00 50 78 82")) << pane.Capture();
  pane.Tmux("send-keys -t 0 F12 Enter BSpace");
  EXPECT_TRUE(pane.WaitForText("KEYS 00 50 78 82 00 86 0D 08")) << pane.Capture();

  // Too small: a notice instead; large enough again: the screen is back.
  pane.Tmux("resize-window -t 0 -x 60 -y 20");
  EXPECT_TRUE(pane.WaitForText("This one is 60x20")) << pane.Capture();
  pane.Tmux("resize-window -t 0 -x 80 -y 25");
  EXPECT_TRUE(pane.WaitForText("TERMDEMO READY")) << pane.Capture();
}

// tmux 3.3 answers the colour queries from the pane's style and palette,
// but its palette replies lack the entry's number: the program must keep
// to its usual start, the replies must not arrive as keys, and the pane's
// colours must stay as they were.
TEST(TmuxSession, PaletteRepliesWithoutTheirNumberLeaveTheColoursAlone) {
  if (TmuxMissing()) GTEST_SKIP() << "tmux is not installed";
  std::string theme = "tmux set -p window-style 'fg=#c0c0c0,bg=#101820'";
  for (int index = 0; index < 16; ++index)
    theme += "; tmux set -p 'pane-colours[" + std::to_string(index) + "]' '#" +
             std::to_string(100000 + index * 1111) + "'";
  test_support::TmuxPane pane({
      .name = "console-term-colours",
      .program = "'" TERMDEMO_PATH "'",
      .before = theme + "\nexport TERM=tmux-256color; unset COLORTERM",
  });
  pane.Start();
  ASSERT_TRUE(pane.WaitForText("TERMDEMO READY")) << pane.Capture();
  const std::string colours = pane.Tmux("show -p -t 0 pane-colours");
  const std::string style = pane.Tmux("show -p -t 0 window-style");
  ASSERT_NE(colours.find("pane-colours[15]"), std::string::npos) << colours;
  ASSERT_NE(style.find("bg=#101820"), std::string::npos) << style;
  EXPECT_EQ(pane.Tmux("display -p -t 0 '#{alternate_on}'"), "1\n");
  // The first key read is the one typed: no reply came in as keys.
  pane.Press("a");
  EXPECT_TRUE(pane.WaitForText("KEYS 61\n")) << pane.Capture();
  pane.Press("q");
  ASSERT_TRUE(pane.Ended()) << pane.Capture();
  EXPECT_EQ(pane.Status(), "0\n");
  EXPECT_EQ(pane.Tmux("show -p -t 0 pane-colours"), colours);
  EXPECT_EQ(pane.Tmux("show -p -t 0 window-style"), style);
}

struct Ending {
  const char* name;
  enum { Key, Signal } how;
  const char* keys;  // for Key
  int signal;        // for Signal
  int status;
  bool farewell;
};

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

class TmuxEnding : public testing::TestWithParam<Ending> {};

TEST_P(TmuxEnding, LeavesTheTerminalAsFoundWithTheScreenAbovePrompt) {
  if (TmuxMissing()) GTEST_SKIP() << "tmux is not installed";
  const Ending& ending = GetParam();
  TmuxPane pane;
  pane.Start();
  ASSERT_TRUE(pane.WaitForText("TERMDEMO READY")) << pane.Capture();
  pane.Tmux("send-keys -t 0 a");
  ASSERT_TRUE(pane.WaitForText("KEYS 61")) << pane.Capture();
  if (ending.how == Ending::Key) {
    pane.Tmux(std::string("send-keys -t 0 ") + ending.keys);
  } else {
    ASSERT_TRUE(TmuxPane::WaitFor([&] { return !pane.File("pid").empty(); }));
    kill(std::stoi(pane.File("pid")), ending.signal);
  }
  ASSERT_TRUE(TmuxPane::WaitFor([&] { return !pane.File("status").empty(); })) << pane.Capture();
  EXPECT_EQ(std::stoi(pane.File("status")), ending.status);
  EXPECT_EQ(pane.File("before"), pane.File("after"));
  // Main screen back, cursor shown.
  EXPECT_EQ(pane.Tmux("display -p -t 0 '#{alternate_on} #{cursor_flag}'"), "0 1\n");
  ASSERT_TRUE(pane.WaitForText("AFTER-MARK"));
  const std::string screen = pane.Capture();
  // What the shell printed before stays; the program's last screen follows it.
  const std::size_t mark = screen.find("MAINSCREEN-MARK");
  const std::size_t title = screen.find("TERMDEMO READY");
  const std::size_t after = screen.find("AFTER-MARK");
  ASSERT_NE(mark, std::string::npos) << screen;
  ASSERT_NE(title, std::string::npos) << screen;
  EXPECT_LT(mark, title) << screen;
  EXPECT_LT(title, after) << screen;
  EXPECT_NE(screen.find("KEYS 61"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("bye from termdemo") != std::string::npos, ending.farewell) << screen;
}

INSTANTIATE_TEST_SUITE_P(
    Endings, TmuxEnding,
    testing::Values(Ending{"NormalExit", Ending::Key, "q", 0, 0, true},
                    Ending{"CtrlC", Ending::Key, "C-c", 0, 130, false},
                    Ending{"Sigterm", Ending::Signal, "", SIGTERM, 143, false},
                    Ending{"Sighup", Ending::Signal, "", SIGHUP, 129, false},
                    Ending{"Abort", Ending::Key, "A", 0, 128 + SIGABRT, false}),
    [](const testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

}  // namespace
