// The programs on a terminal that fails them, each fault with one outcome
// (the README's table of exit statuses lists them): never a hang that
// ignores signals, never a busy loop, the terminal restored wherever it is
// still there to restore.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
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

// The form's failure line goes to the pipe and is lost; its status and
// its reason on standard error (the terminal) are as with any output.
TEST(TerminalFault, FormFailingWithOutputToAPipeNoOneReadsKeepsItsStatusAndReason) {
  const std::string directory = Scratch() + "/failing";
  std::filesystem::create_directories(directory + "/WEXLNET.APP");
  PtyTerminal t({.binary = APPLYFORM_BINARY, .directory = directory, .outputToClosedPipe = true});
  ASSERT_TRUE(t.Start());
  ASSERT_TRUE(t.Ended());
  EXPECT_TRUE(ExitedWith(t, 5)) << t.StatusText();
  EXPECT_NE(t.output().find("applyform: cannot create WEXLNET.APP: Is a directory"), std::string::npos)
      << t.output();
  std::string why;
  EXPECT_TRUE(Restored(t, why)) << why;
  std::filesystem::remove_all(directory);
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

// Limits the programs may start under: a small stack, few descriptors,
// little memory. Each either runs through (the reader to its farewell,
// the form to its closing text) or ends with one plain line and a status
// of the README's table; the terminal is always as found, and the form
// touches no file unless it runs.
struct LimitCase {
  std::string name;
  int resource;
  unsigned long value;
  const char* binary;
  int status;          // the exit status when it cannot run; 0: it runs through
  const char* line{};  // what standard error (the terminal) then says, in part
  bool mayOverflow = false;  // or it ends by SIGSEGV, its stack overflowed
};

#ifdef ZINTRA_SANITIZED
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

constexpr const char* kEarlierApplication = "an earlier application\r\n";

void PrintTo(const LimitCase& c, std::ostream* out) { *out << c.name; }
class UnderLimit : public testing::TestWithParam<LimitCase> {};

TEST_P(UnderLimit, RunsOrEndsAsTheTableSaysWithTheTerminalRestored) {
  const LimitCase& c = GetParam();
  if (kSanitized) GTEST_SKIP() << "the sanitizers' own stack, memory and descriptors";
  const std::string directory = Scratch() + "/" + c.name;
  std::filesystem::remove_all(directory);
  std::filesystem::create_directories(directory);
  const bool form = std::string(c.binary) == APPLYFORM_BINARY;
  if (form) {
    std::FILE* old = std::fopen((directory + "/WEXLNET.APP").c_str(), "w");
    std::fputs(kEarlierApplication, old);
    std::fclose(old);
  }
  PtyTerminal t({.binary = c.binary, .directory = directory, .limits = {{c.resource, c.value}}});
  ASSERT_TRUE(t.Start());
  // A stack so small that the program may still overflow it: then it
  // ends by SIGSEGV, its handler on a stack of its own, the terminal
  // restored.
  bool overflowed = false;
  auto reach = [&](const char* text, int row) {
    EXPECT_TRUE(t.WaitFor([&] { return t.Ended(0) || t.Row(row).find(text) != std::string::npos; }))
        << t.StatusText() << "\n" << t.Screen();
    overflowed = c.mayOverflow && t.Ended(0) && KilledBy(t, SIGSEGV);
    return !overflowed && !t.Ended(0);
  };
  if (c.status == 0) {
    if (form) {
      if (reach("Complete O Meter", 16)) {
        t.Type(std::string(15, '\r'));
        if (reach("Press any key", 23)) t.Type("x");
      }
    } else if (reach("Quit", 23)) {
      t.Type(kQuit);
    }
  }
  ASSERT_TRUE(t.Ended(20000));
  // It may overflow later too, after its first screen.
  overflowed = overflowed || (c.mayOverflow && KilledBy(t, SIGSEGV));
  if (!overflowed) {
    EXPECT_TRUE(ExitedWith(t, c.status)) << t.StatusText() << "\n" << t.output().substr(0, 400);
  }
  if (c.line != nullptr) {
    EXPECT_NE(t.output().find(c.line), std::string::npos) << t.output().substr(0, 400);
  }
  std::string why;
  EXPECT_TRUE(Restored(t, why)) << why;
  if (form && c.status != 0) {
    std::FILE* kept = std::fopen((directory + "/WEXLNET.APP").c_str(), "r");
    char text[64] = {};
    ASSERT_NE(kept, nullptr);
    const std::size_t got = std::fread(text, 1, sizeof text - 1, kept);
    EXPECT_EQ(std::string(text, got), kEarlierApplication) << "untouched";
    std::fclose(kept);
    EXPECT_FALSE(std::filesystem::exists(directory + "/WEXLNET.BAK"));
  }
  std::filesystem::remove_all(directory);
}

constexpr unsigned long kKiB = 1024;

std::vector<LimitCase> LimitCases() {
  std::vector<LimitCase> cases;
  // Stacks from about the least the system's loader itself starts in: up
  // to 16 KiB the program may still overflow (the loader leaves it next to
  // nothing, and how little depends on the environment and where the
  // stack's start falls), from 20 KiB it runs; the terminal always comes back.
  for (const auto& [binary, program] : {std::pair{READER_BINARY, "Reader"}, std::pair{APPLYFORM_BINARY, "Form"}})
    for (unsigned long kib : {12, 16, 20, 24, 32, 64})
      cases.push_back({std::string(program) + "Stack" + std::to_string(kib) + "KiB", RLIMIT_STACK, kib * kKiB, binary,
                       0, nullptr, kib <= 16});
  const LimitCase more[] = {
    // Descriptors: the loader needs one beyond the standard streams, the
    // terminal backend three (the terminal and its signal pipe), the
    // form one for WEXLNET.APP and one for the backup in the making.
    LimitCase{"ReaderThreeDescriptors", RLIMIT_NOFILE, 3, READER_BINARY, 127, "error while loading shared libraries"},
    LimitCase{"ReaderFourDescriptors", RLIMIT_NOFILE, 4, READER_BINARY, 1,
              "reader: cannot use the terminal: Too many open files"},
    LimitCase{"ReaderFiveDescriptors", RLIMIT_NOFILE, 5, READER_BINARY, 1,
              "reader: cannot use the terminal: Too many open files"},
    LimitCase{"ReaderSixDescriptors", RLIMIT_NOFILE, 6, READER_BINARY, 0},
    LimitCase{"FormThreeDescriptors", RLIMIT_NOFILE, 3, APPLYFORM_BINARY, 127, "error while loading shared libraries"},
    LimitCase{"FormFourDescriptors", RLIMIT_NOFILE, 4, APPLYFORM_BINARY, 1,
              "applyform: cannot use the terminal: Too many open files"},
    LimitCase{"FormFiveDescriptors", RLIMIT_NOFILE, 5, APPLYFORM_BINARY, 1,
              "applyform: cannot use the terminal: Too many open files"},
    LimitCase{"FormSixDescriptors", RLIMIT_NOFILE, 6, APPLYFORM_BINARY, 4,
              "applyform: cannot create WEXLNET.APP: Too many open files"},
    LimitCase{"FormSevenDescriptors", RLIMIT_NOFILE, 7, APPLYFORM_BINARY, 4,
              "applyform: cannot back up WEXLNET.APP as WEXLNET.BAK: Too many open files"},
    LimitCase{"FormEightDescriptors", RLIMIT_NOFILE, 8, APPLYFORM_BINARY, 0},
  };
  cases.insert(cases.end(), std::begin(more), std::end(more));
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, UnderLimit, testing::ValuesIn(LimitCases()),
                         [](const testing::TestParamInfo<LimitCase>& info) { return info.param.name; });

// A sparse WEXLNET.APP of 4 GB: never copied (that took half a minute and
// held every signal), refused as it stands; SIGTERM sent at once finds
// the program either still starting or already gone, and both files as
// they were.
TEST(TerminalFault, ASparseApplicationOfGigabytesIsLeftAloneAndHoldsNoSignal) {
  const std::string directory = Scratch() + "/sparse";
  std::filesystem::remove_all(directory);
  std::filesystem::create_directories(directory);
  const std::string app = directory + "/WEXLNET.APP";
  constexpr std::uintmax_t kSize = 4ull << 30;
  {
    std::FILE* file = std::fopen(app.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
  }
  std::filesystem::resize_file(app, kSize);
  PtyTerminal t({.binary = APPLYFORM_BINARY, .directory = directory});
  ASSERT_TRUE(t.Start());
  t.Pump(50);
  t.Signal(SIGTERM);
  ASSERT_TRUE(t.Ended(3000)) << "held by a copy";
  EXPECT_TRUE(ExitedWith(t, 5) || KilledBy(t, SIGTERM)) << t.StatusText();
  EXPECT_EQ(std::filesystem::file_size(app), kSize);
  EXPECT_FALSE(std::filesystem::exists(directory + "/WEXLNET.BAK"));
  EXPECT_FALSE(std::filesystem::exists(directory + "/WEXLNET.$$$"));
  std::string why;
  EXPECT_TRUE(Restored(t, why)) << why;
  std::filesystem::remove_all(directory);
}

// Address space from what the loader cannot even map the libraries in to
// enough: every limit ends in the loader's own line (127), in one plain
// line of the program's with status 1, or in a run that Ctrl-C ends; never
// in an abort. Somewhere between the first two the libraries fit and the
// program's own memory does not.
TEST(TerminalFault, LittleMemoryAtStartUpIsOnePlainLineAndAListedStatus) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers reserve far more address space";
  for (const char* binary : {READER_BINARY, APPLYFORM_BINARY}) {
    const bool form = std::string(binary) == APPLYFORM_BINARY;
    const std::string name = form ? "applyform" : "reader";
    bool refusedByUs = false, ran = false;
    for (unsigned long kib = 4096; kib <= 12288 && !ran; kib += 256) {
      SCOPED_TRACE(name + " with " + std::to_string(kib) + " KiB");
      const std::string directory = Scratch() + "/memory";
      std::filesystem::remove_all(directory);
      std::filesystem::create_directories(directory);
      PtyTerminal t({.binary = binary, .directory = directory, .limits = {{RLIMIT_AS, kib * kKiB}}});
      ASSERT_TRUE(t.Start());
      const bool shown = t.WaitFor(
          [&] { return t.Ended(0) || t.Row(16).find("Complete O Meter") != std::string::npos ||
                       t.Row(23).find("Quit") != std::string::npos; },
          10000);
      ASSERT_TRUE(shown);
      if (!t.Ended(0)) {
        ran = true;
        t.Type("\x03");
      }
      ASSERT_TRUE(t.Ended());
      if (ran) {
        EXPECT_TRUE(form ? ExitedWith(t, 255) : KilledBy(t, SIGINT)) << t.StatusText();
      } else if (ExitedWith(t, 1)) {
        refusedByUs = true;
        EXPECT_EQ(t.output(), name + ": cannot start: Cannot allocate memory\r\n");
        EXPECT_FALSE(std::filesystem::exists(directory + "/WEXLNET.APP")) << "nothing touched";
      } else {
        EXPECT_TRUE(ExitedWith(t, 127)) << t.StatusText() << "\n" << t.output();
        EXPECT_NE(t.output().find("error while loading shared libraries"), std::string::npos) << t.output();
      }
      std::string why;
      EXPECT_TRUE(Restored(t, why)) << why;
    }
    EXPECT_TRUE(refusedByUs) << name << ": no limit reached the program's own start-up";
    EXPECT_TRUE(ran) << name << " never ran within 12 MiB";
  }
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
