// The opening fade on the user's own screen, seen from the terminal's side:
// the test is the terminal (the master of a pseudo-terminal), answers the
// colour queries or not, and reads everything the program writes. The
// replies are written before the program starts, where they wait in the
// terminal's input as a fast terminal's would, so nothing depends on timing.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "tools/proc/pseudo_terminal.h"

namespace {

// The user's theme as the terminal reports it.
std::string Slot(int slot) {
  char colour[16];
  std::snprintf(colour, sizeof colour, "%04x/%04x/%04x", 0x1000 + slot * 0x0a01,
                0xf000 - slot * 0x0777, 0x8000 + slot * 0x0321);
  return colour;
}
std::string PaletteReply(int index) {
  return "\x1b]4;" + std::to_string(index) + ";rgb:" + Slot(index) + "\x1b\\";
}
std::string AllReplies() {
  std::string replies = "\x1b]10;rgb:" + Slot(16) + "\x07\x1b]11;rgb:" + Slot(17) + "\x1b\\";
  for (int index = 0; index < 16; ++index) replies += PaletteReply(index);
  return replies;
}
// The sequences that give the user's colours back.
std::string Restore() {
  std::string restore;
  for (int index = 0; index < 16; ++index) restore += PaletteReply(index);
  return restore + "\x1b]10;rgb:" + Slot(16) + "\x1b\\\x1b]11;rgb:" + Slot(17) + "\x1b\\";
}
// tmux 3.3 answers OSC 4 without the palette index.
std::string RepliesWithoutIndex() {
  std::string replies = "\x1b]10;rgb:" + Slot(16) + "\x1b\\\x1b]11;rgb:" + Slot(17) + "\x1b\\";
  for (int index = 0; index < 16; ++index) replies += "\x1b]4;rgb:" + Slot(index) + "\x1b\\";
  return replies;
}

struct Session {
  std::string output;  // everything the program wrote to its terminal
  std::string keys;    // the keys it read, in hex
  int status = -1;
};

// Runs the fade demo on a fresh pseudo-terminal with `early` already typed;
// once its text is up, types `late`.
Session RunFadeDemo(const std::string& term, const std::string& early, const std::string& late,
                    bool drawFirst = false) {
  Session session;
  char keysFile[] = "/tmp/fade-demo-keys-XXXXXX";
  const int keysFd = mkstemp(keysFile);
  if (keysFd < 0) return session;
  close(keysFd);

  // Raw: the early bytes are neither echoed nor held for a line.
  const proc::PseudoTerminal terminal = proc::OpenPseudoTerminal(25, 80, true, early);
  if (!terminal) return session;
  const int master = terminal.master;

  const pid_t child = fork();
  if (child == 0) {
    proc::TakeTerminal(terminal);
    setenv("TERM", term.c_str(), 1);
    unsetenv("COLORTERM");
    setenv("FADEDEMO_KEYS_FILE", keysFile, 1);
    if (drawFirst) setenv("FADEDEMO_DRAW_FIRST", "1", 1);
    execl(FADEDEMO_PATH, FADEDEMO_PATH, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(terminal.slave);

  // A bound that only turns a hang into a failure.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  bool typedLate = false;
  for (;;) {
    if (std::chrono::steady_clock::now() > giveUp) {
      kill(child, SIGKILL);
      break;
    }
    pollfd fd{master, POLLIN, 0};
    if (poll(&fd, 1, 100) <= 0) continue;
    char bytes[4096];
    const ssize_t got = read(master, bytes, sizeof bytes);
    if (got <= 0) break;  // EIO: the program closed the terminal
    session.output.append(bytes, static_cast<std::size_t>(got));
    if (!typedLate && session.output.find("FADE DONE") != std::string::npos) {
      typedLate = true;
      if (write(master, late.data(), late.size()) != static_cast<ssize_t>(late.size())) break;
    }
  }
  int status = 0;
  waitpid(child, &status, 0);
  session.status = status;
  close(master);
  if (std::FILE* file = std::fopen(keysFile, "r")) {
    char line[256] = {};
    if (std::fgets(line, sizeof line, file)) session.keys = line;
    std::fclose(file);
  }
  unlink(keysFile);
  return session;
}

// The background colour set at each frame, in order, up to `end`.
std::vector<std::string> BackgroundSets(const std::string& output, std::size_t end) {
  std::vector<std::string> sets;
  const std::string prefix = "\x1b]11;rgb:";
  for (std::size_t at = output.find(prefix); at < end; at = output.find(prefix, at + 1))
    sets.push_back(output.substr(at + prefix.size(), 14));
  return sets;
}

const std::string kAlternateScreen = "\x1b[?1049h";

TEST(ColourFade, DarkensTheUsersScreenThenShowsTheProgramOnTheAlternateScreen) {
  // A key typed while the replies come in still reaches the program.
  const Session session = RunFadeDemo("xterm-256color", "x" + AllReplies(), "q");
  ASSERT_TRUE(WIFEXITED(session.status)) << session.status;
  EXPECT_EQ(session.keys, "78 ");

  const std::string& out = session.output;
  const std::size_t alternate = out.find(kAlternateScreen);
  ASSERT_NE(alternate, std::string::npos);
  // Until then the user's screen is left alone but for its colours.
  const std::string before = out.substr(0, alternate);
  EXPECT_EQ(before.find("\x1b[H"), std::string::npos);
  EXPECT_EQ(before.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(before.find("FADE"), std::string::npos);

  // The background darkens frame by frame, all the way to black.
  const std::vector<std::string> sets = BackgroundSets(out, alternate);
  ASSERT_GE(sets.size(), 32u);
  EXPECT_LE(sets.front(), Slot(17));
  for (std::size_t i = 1; i < sets.size(); ++i) EXPECT_LT(sets[i], sets[i - 1]) << i;
  EXPECT_EQ(sets.back(), "0000/0000/0000");
  const std::string black = "\x1b]4;15;rgb:0000/0000/0000\x1b\\";
  EXPECT_NE(before.find(black), std::string::npos);

  // The colours come back as the program appears, and again on the way out.
  const std::size_t shown = out.find("FADE DONE");
  ASSERT_NE(shown, std::string::npos);
  const std::size_t firstRestore = out.find(Restore(), alternate);
  EXPECT_LT(firstRestore, shown);
  EXPECT_GT(out.rfind(Restore()), shown);
  EXPECT_GT(out.rfind("\x1b[?1049l"), out.rfind(Restore()));
}

TEST(ColourFade, AProgramThatDrawsAtOnceGoesStraightToTheAlternateScreen) {
  // The replies are there, but the first frame shows something: no fade of
  // the user's colours, and the replies never arrive as keys.
  const Session session = RunFadeDemo("xterm-256color", "x" + AllReplies(), "q", /*drawFirst=*/true);
  ASSERT_TRUE(WIFEXITED(session.status)) << session.status;
  EXPECT_EQ(session.keys, "78 ");
  const std::string& out = session.output;
  const std::size_t alternate = out.find(kAlternateScreen);
  ASSERT_NE(alternate, std::string::npos);
  const std::size_t shown = out.find("FADE DONE");
  EXPECT_LT(alternate, shown);
  // The user's screen is not faded; the palette mode sets the 16 entries
  // on the alternate screen, and the user's colours come back at the end.
  const std::size_t firstSet = out.find(";rgb:");
  ASSERT_NE(firstSet, std::string::npos) << "the palette mode is on";
  EXPECT_GT(firstSet, alternate);
  EXPECT_TRUE(BackgroundSets(out, out.rfind(Restore())).empty()) << "the background is never set but to restore it";
  EXPECT_GT(out.rfind(Restore()), shown);
  EXPECT_GT(out.rfind("\x1b[?1049l"), out.rfind(Restore()));
}

TEST(ColourFade, AnAbortStillGivesTheColoursBack) {
  const Session session = RunFadeDemo("xterm-256color", AllReplies(), "A");
  ASSERT_TRUE(WIFSIGNALED(session.status)) << session.status;
  const std::size_t shown = session.output.find("FADE DONE");
  ASSERT_NE(shown, std::string::npos);
  EXPECT_GT(session.output.rfind(Restore()), shown);
}

// Without every colour reported, nothing changes from the program's usual
// start: the alternate screen first, no colour ever set, and a reply that
// comes late is no key.
struct OffCase {
  const char* name;
  std::string term;
  std::string early;
  std::string late;
  bool paletteLate = false;  // the late replies complete the palette: the palette mode begins then
};

void PrintTo(const OffCase& c, std::ostream* out) { *out << c.name; }

class ColourFadeOff : public testing::TestWithParam<OffCase> {};

TEST_P(ColourFadeOff, LeavesTheUsersColoursAlone) {
  const OffCase& c = GetParam();
  const Session session = RunFadeDemo(c.term, c.early, c.late);
  ASSERT_TRUE(WIFEXITED(session.status)) << session.status;
  EXPECT_EQ(session.keys, "79 ");
  const std::string& out = session.output;
  const std::size_t alternate = out.find(kAlternateScreen);
  ASSERT_NE(alternate, std::string::npos);
  EXPECT_LT(alternate, out.find("\x1b[?2026h"));  // before the first frame
  if (!c.paletteLate) {
    EXPECT_EQ(out.find(";rgb:"), std::string::npos);
    return;
  }
  // No fade of the user's screen; the palette entries set on the alternate
  // screen only, and every colour the theme's again at the end.
  EXPECT_GT(out.find(";rgb:"), alternate);
  const std::size_t restore = out.rfind(Restore());
  ASSERT_NE(restore, std::string::npos);
  EXPECT_LT(out.rfind(";rgb:"), restore + Restore().size()) << "the last colour set is the restore's";
  EXPECT_GT(out.rfind("\x1b[?1049l"), out.rfind(Restore()));
}

std::string AllButOne() {
  std::string replies = AllReplies();
  const std::string last = PaletteReply(15);
  return replies.substr(0, replies.size() - last.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ColourFadeOff,
    testing::Values(OffCase{"NoReplies", "xterm-256color", "", AllReplies() + "yq", true},
                    OffCase{"OneMissing", "xterm-256color", AllButOne(), PaletteReply(15) + "yq", true},
                    OffCase{"NoPaletteIndex", "xterm-256color", RepliesWithoutIndex(), "yq"},
                    // A terminal that answers only Device Attributes.
                    OffCase{"OnlyDeviceAttributes", "xterm-256color", "\x1b[?62;22c", "yq"},
                    OffCase{"LinuxConsole", "linux", "", "y" + AllReplies() + "q"}),
    [](const testing::TestParamInfo<OffCase>& info) { return std::string(info.param.name); });

// Device Attributes is asked after the colour queries: its reply comes
// after theirs and ends the wait.
TEST(ColourFade, AsksDeviceAttributesAfterTheColourQueries) {
  const Session session = RunFadeDemo("xterm-256color", AllReplies() + "\x1b[?62c", "yq");
  const std::size_t lastQuery = session.output.rfind("\x1b]4;15;?");
  ASSERT_NE(lastQuery, std::string::npos);
  const std::size_t attributes = session.output.find("\x1b[c");
  ASSERT_NE(attributes, std::string::npos);
  EXPECT_GT(attributes, lastQuery);
  EXPECT_EQ(session.keys, "79 ");
  EXPECT_NE(session.output.find(";rgb:"), std::string::npos);  // the fade still ran
}

TEST(ColourFade, TheLinuxConsoleIsNeverAsked) {
  const Session session = RunFadeDemo("linux", "", "q");
  EXPECT_EQ(session.output.find("\x1b]"), std::string::npos);
}

}  // namespace
