// The programs on a terminal that fails them, each fault with one outcome
// (the README's table of exit statuses lists them): never a hang that
// ignores signals, never a busy loop, the terminal restored wherever it is
// still there to restore.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include "tools/proc/proc_files.h"
#include "phases.h"
#include "pty_terminal.h"

namespace hardening {
namespace {

const std::string kQuit = "\x1b[D\r";  // Left, Enter: the reader's Quit

std::string Scratch() {
  const std::filesystem::path directory =
      std::filesystem::temp_directory_path() / ("zintra-fault-" + std::to_string(getpid()));
  std::filesystem::create_directories(directory);
  return directory.string();
}

bool KilledBy(const PtyTerminal& t, int signal) { return WIFSIGNALED(t.status()) && WTERMSIG(t.status()) == signal; }
bool ExitedWith(const PtyTerminal& t, int code) { return WIFEXITED(t.status()) && WEXITSTATUS(t.status()) == code; }

bool Restored(const PtyTerminal& t, std::string& why) {
  if (t.alternateScreen()) why += "the alternate screen is still on; ";
  if (!t.cursorVisible()) why += "the cursor is still hidden; ";
  if (t.ModesNow() != t.modesBefore()) why += "the modes differ; ";
  std::string colours;
  if (!t.ColoursBack(colours)) why += colours;
  return why.empty();
}

long CpuTicks(pid_t pid) {
  const std::string user = proc::StatField(pid, 14), system = proc::StatField(pid, 15);
  if (user.empty() || system.empty()) return -1;
  return std::atol(user.c_str()) + std::atol(system.c_str());
}

TEST(TerminalFault, HangupThePaneKilledEndsTheProgramBySighup) {
  for (const char* binary : {READER_BINARY, APPLYFORM_BINARY}) {
    PtyTerminal t({.binary = binary, .directory = Scratch()});
    ASSERT_TRUE(t.Start());
    ASSERT_TRUE(t.WaitFor([&] { return t.Row(0) != ""; })) << binary;
    t.CloseMaster();
    ASSERT_TRUE(t.Ended(2000)) << binary;
    EXPECT_TRUE(KilledBy(t, SIGHUP)) << binary << ": " << t.StatusText();
  }
}

TEST(TerminalFault, TerminalGoneWithHangupIgnoredIsTheEndOfInputNeverABusyLoop) {
  struct Case {
    const char* binary;
    int status;  // ended as Ctrl-C would end it
  };
  for (const Case& c : {Case{READER_BINARY, SIGINT}, Case{APPLYFORM_BINARY, 255}}) {
    PtyTerminal t({.binary = c.binary, .directory = Scratch(), .ignoreHangup = true});
    ASSERT_TRUE(t.Start());
    ASSERT_TRUE(t.WaitFor([&] { return t.Row(0) != ""; })) << c.binary;
    t.CloseMaster();  // reads give EOF, writes EIO
    ASSERT_TRUE(t.Ended(3000)) << c.binary << " still runs (CPU ticks " << CpuTicks(t.pid()) << ")";
    if (c.status == SIGINT) {
      EXPECT_TRUE(KilledBy(t, SIGINT)) << t.StatusText();
    } else {
      EXPECT_TRUE(ExitedWith(t, c.status)) << t.StatusText();
    }
  }
}

TEST(TerminalFault, OutputToAPipeNoOneReadsEndsBySigpipeAfterTheRestore) {
  PtyTerminal t({.binary = READER_BINARY, .outputToClosedPipe = true});
  ASSERT_TRUE(t.Start());
  ASSERT_TRUE(t.WaitFor([&] { return t.Row(23).find("Quit") != std::string::npos; }));
  t.Type(kQuit);  // the farewell goes to the pipe: EPIPE, SIGPIPE
  ASSERT_TRUE(t.Ended());
  EXPECT_TRUE(KilledBy(t, SIGPIPE)) << t.StatusText();
  std::string why;
  EXPECT_TRUE(Restored(t, why)) << why;
}

TEST(TerminalFault, ATerminalThatStopsReadingHoldsNoSignalAndNoMemory) {
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    PtyTerminal t({.binary = READER_BINARY});
    ASSERT_TRUE(t.Start());
    ASSERT_TRUE(t.WaitFor([&] { return t.Row(23).find("Quit") != std::string::npos; }));
    const long rssBefore = t.ResidentKiB();
    t.StopReading();
    // Enter, Enter, ...: into the viewer and back to the menu, each time
    // nearly the whole screen drawn again, one key at a time (keys typed
    // ahead would be taken together, with one frame for all); the
    // terminal's buffer fills, and the program waits on it, writing no more.
    long written = -1;
    ASSERT_TRUE(t.WaitFor(
        [&] {
          t.Type("\r");
          const long before = t.WrittenBytes();
          t.Pump(20);
          written = t.WrittenBytes();
          return written == before && t.WaitingToWrite();
        },
        15000))
        << "never blocked: " << written << " bytes written, " << t.output().size() << " read";
    const std::size_t shownBefore = t.output().size();
    const long rssBlocked = t.ResidentKiB();
    const long ticks = CpuTicks(t.pid());
    t.Pump(1000);
    EXPECT_LE(CpuTicks(t.pid()) - ticks, 5) << "waits in poll, never spins";
    EXPECT_LE(rssBlocked - rssBefore, 256) << "KiB grown while blocked";
    EXPECT_EQ(t.output().size(), shownBefore) << "the test read nothing meanwhile";
    const auto sent = std::chrono::steady_clock::now();
    t.Signal(signal);
    ASSERT_TRUE(t.Ended(3000)) << "signal " << signal << " held by the full terminal";
    const auto took = std::chrono::steady_clock::now() - sent;
    EXPECT_LT(took, std::chrono::milliseconds(1500)) << "signal " << signal;
    EXPECT_TRUE(KilledBy(t, signal)) << t.StatusText();
    EXPECT_EQ(t.ModesNow(), t.modesBefore()) << "the modes come back without waiting for output";
    RecordProperty("ms_to_end_" + std::to_string(signal),
                   std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    RecordProperty("rss_before_kib_" + std::to_string(signal), std::to_string(rssBefore));
    RecordProperty("rss_blocked_kib_" + std::to_string(signal), std::to_string(rssBlocked));
  }
}

TEST(TerminalFault, StandardInputAtItsEndOrClosedEndsAsCtrlC) {
  struct Case {
    const char* binary;
    const char* input;
    bool reader;
  };
  // A closed standard input is held on /dev/null from the start: the same end.
  for (const Case& c : {Case{READER_BINARY, "/dev/null", true}, Case{READER_BINARY, "-", true},
                        Case{APPLYFORM_BINARY, "/dev/null", false}, Case{APPLYFORM_BINARY, "-", false}}) {
    PtyTerminal t({.binary = c.binary, .directory = Scratch(), .standardInput = c.input});
    ASSERT_TRUE(t.Start());
    ASSERT_TRUE(t.Ended(10000)) << c.binary << " " << c.input << "\n" << t.Screen();
    if (c.reader) {
      EXPECT_TRUE(KilledBy(t, SIGINT)) << c.input << ": " << t.StatusText();
    } else {
      EXPECT_TRUE(ExitedWith(t, 255)) << c.input << ": " << t.StatusText();
    }
    std::string why;
    EXPECT_TRUE(Restored(t, why)) << c.binary << " " << c.input << ": " << why;
  }
}

TEST(TerminalFault, StandardOutputToAFileGetsTheFarewellAsText) {
  const std::string file = Scratch() + "/farewell.txt";
  PtyTerminal t({.binary = READER_BINARY, .standardOutput = file});
  ASSERT_TRUE(t.Start());
  ASSERT_TRUE(t.WaitFor([&] { return t.Row(23).find("Quit") != std::string::npos; }));
  t.Type(kQuit);
  ASSERT_TRUE(t.Ended());
  EXPECT_TRUE(ExitedWith(t, 0)) << t.StatusText();
  std::string why;
  EXPECT_TRUE(Restored(t, why)) << why;
  EXPECT_GT(std::filesystem::file_size(file), 0u);
}

TEST(TerminalFault, StandardOutputToAFullDeviceIsAWriteErrorAfterTheRestore) {
  PtyTerminal t({.binary = READER_BINARY, .standardOutput = "/dev/full"});
  ASSERT_TRUE(t.Start());
  ASSERT_TRUE(t.WaitFor([&] { return t.Row(23).find("Quit") != std::string::npos; }));
  t.Type(kQuit);
  ASSERT_TRUE(t.Ended());
  EXPECT_TRUE(ExitedWith(t, 1)) << t.StatusText();
  EXPECT_NE(t.output().find("write error"), std::string::npos) << "the line on standard error (the terminal)";
  std::string why;
  EXPECT_TRUE(Restored(t, why)) << why;
}

// Ctrl-Z and Ctrl-C while the start still awaits colour replies from a
// terminal that never sends them: each acts without a further key.
TEST(KeysAtOnce, CtrlZAndCtrlCWhileTheColourRepliesAreAwaited) {
  {
    PtyTerminal t({.binary = APPLYFORM_BINARY, .directory = Scratch(), .reportColours = false});
    ASSERT_TRUE(t.Start());
    ASSERT_TRUE(t.WaitFor([&] { return t.output().find("\x1b]11;?") != std::string::npos; }));
    t.Type("\x1a");
    ASSERT_TRUE(t.WaitStopped(3000)) << "Ctrl-Z held back";
    EXPECT_EQ(t.ModesNow(), t.modesBefore()) << "stopped with the terminal as found";
    t.Signal(SIGCONT);
    ASSERT_TRUE(t.WaitFor([&] { return t.Row(16).find("Complete O Meter") != std::string::npos; }));
    t.Signal(SIGTERM);
    ASSERT_TRUE(t.Ended());
  }
  {
    PtyTerminal t({.binary = APPLYFORM_BINARY, .directory = Scratch(), .reportColours = false});
    ASSERT_TRUE(t.Start());
    ASSERT_TRUE(t.WaitFor([&] { return t.output().find("\x1b]11;?") != std::string::npos; }));
    t.Type("\x03");
    ASSERT_TRUE(t.Ended(3000)) << "Ctrl-C held back";
    EXPECT_TRUE(ExitedWith(t, 255)) << t.StatusText();
    std::string why;
    EXPECT_TRUE(Restored(t, why)) << why;
  }
}

}  // namespace
}  // namespace hardening
