// The built applyform program as a user meets it: fed by a pipe with no
// terminal at all, and typed into a real tmux pane.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "applyform/settings.h"
#include "form_harness.h"
#include "tmux_pane.h"

namespace applyform_test {
namespace {

constexpr const char* kFile = "WEXLNET.APP";

struct ProgramRun {
  int exitCode = -1;
  std::string standardOutput;
};

// The build tree may lie where the unprivileged user cannot enter (a clone
// in root's 0700 home, a mktemp -d directory), so that user runs a copy of
// the program from the scratch directory, which it can reach.
std::string ProgramReachableByAnyone() {
  const std::filesystem::path copy = std::filesystem::current_path() / "applyform";
  std::filesystem::copy_file(APPLYFORM_BINARY, copy, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::permissions(copy, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                         std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                         std::filesystem::perms::others_exec);
  return copy.string();
}

// Runs the program in its own session (so it has no controlling terminal),
// in the current directory, with `keys` as standard input and the other two
// streams in files; optionally as an unprivileged user. Exit 122: the
// program could not be started.
ProgramRun RunHeadless(const std::string& keys, bool unprivileged = false, rlim_t fileSizeLimit = RLIM_INFINITY) {
  WriteWholeFile("keys.in", keys);
  const std::string program = unprivileged ? ProgramReachableByAnyone() : std::string(APPLYFORM_BINARY);
  const pid_t child = fork();
  if (child == 0) {
    setsid();
    const int in = open("keys.in", O_RDONLY);
    const int out = open("stdout.out", O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int err = open("stderr.out", O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (in < 0 || out < 0 || err < 0) _exit(120);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (unprivileged && !BecomeUnprivileged()) _exit(121);
    const rlimit limit{fileSizeLimit, fileSizeLimit};
    if (fileSizeLimit != RLIM_INFINITY && setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(123);
    execl(program.c_str(), "applyform", static_cast<char*>(nullptr));
    _exit(122);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ProgramRun run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.standardOutput = ReadWholeFile("stdout.out");
  return run;
}

const std::vector<std::string> kAnswers = {"Night Owl",  "555-301-7712", "WWIV 4.2", "Zoom V.32", "9600",
                                           "Moth",       "Mo Thornton",  "555-301-0000", "Elsewhere",
                                           "80 megs",    "none",         "no",       "no",        "yes",
                                           "against"};

TEST(ProgramWithoutTerminal, PipedKeysFillTheWholeForm) {
  ScratchDirectory dir;
  const ProgramRun run = RunHeadless(TypeAnswers(kAnswers) + "x");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.standardOutput, "") << "the screen lives in memory; only failures reach standard output";
  EXPECT_EQ(ReadWholeFile(kFile), ExpectedFile(kAnswers));
}

TEST(ProgramWithoutTerminal, EndOfInputInTheFifthQuestionIsABreak) {
  ScratchDirectory dir;
  const std::vector<std::string> four(4, "abcdefghij");
  const ProgramRun run = RunHeadless(TypeAnswers(four) + "par");
  EXPECT_EQ(run.exitCode, 255);
  std::vector<std::string> all = four;
  all.resize(15);
  const std::string file = ReadWholeFile(kFile);
  EXPECT_EQ(file.size(), 128u);
  EXPECT_EQ(file, ExpectedFile(all).substr(0, 128));
}

TEST(ProgramWithoutTerminal, ReadOnlyFileFailsWithTheLineOnStandardOutput) {
  ScratchDirectory dir;
  WriteWholeFile(kFile, "kept\r\n");
  chmod(kFile, 0444);
  const ProgramRun run = RunHeadless(TypeAnswers(kAnswers) + "x", /*unprivileged=*/true);
  EXPECT_EQ(run.exitCode, 5);
  EXPECT_EQ(run.standardOutput, "Runtime error 005 at 0000:00A3.\n");
  EXPECT_EQ(ReadWholeFile(kFile), "kept\r\n");
}

// As under "ulimit -f": the limit ends the file at the first block, so the
// second block write takes nothing.
TEST(ProgramWithoutTerminal, FileSizeLimitIsDiskFullNotASignal) {
  ScratchDirectory dir;
  const ProgramRun run = RunHeadless(TypeAnswers(kAnswers) + "x", false, 128);
  EXPECT_EQ(run.exitCode, 101);
  EXPECT_EQ(run.standardOutput, "Runtime error 101 at 0000:01C4.\n");
  EXPECT_EQ(ReadWholeFile(kFile), ExpectedFile(kAnswers).substr(0, 128));
}

// --- a real terminal ---

// Whether SGR parameters ("0;38;5;37") set a cyan foreground in any of the
// colour modes a terminal backend may use: 16 colours, the 256-colour cube or
// direct colour.
bool IsCyanForeground(const std::string& parameters) {
  std::vector<int> p;
  std::size_t start = 0;
  while (start <= parameters.size()) {
    const std::size_t end = std::min(parameters.find(';', start), parameters.size());
    p.push_back(std::atoi(parameters.substr(start, end - start).c_str()));
    start = end + 1;
  }
  auto cyan = [](int r, int g, int b) { return r < 40 && g > 120 && b > 120 && std::abs(g - b) < 30; };
  bool result = false;
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (p[i] == 36) result = true;
    else if (p[i] >= 30 && p[i] <= 37) result = false;
    if (p[i] == 38 && i + 2 < p.size() && p[i + 1] == 5) {
      const int n = p[i + 2];
      if (n == 6) {
        result = true;
      } else if (n >= 16 && n < 232) {
        const int levels[6] = {0, 95, 135, 175, 215, 255};
        result = cyan(levels[(n - 16) / 36], levels[(n - 16) / 6 % 6], levels[(n - 16) % 6]);
      } else {
        result = false;
      }
      i += 2;
    } else if (p[i] == 38 && i + 4 < p.size() && p[i + 1] == 2) {
      result = cyan(p[i + 2], p[i + 3], p[i + 4]);
      i += 4;
    }
  }
  return result;
}

// The program in `directory` with a UTF-8 locale; its records there too.
class TmuxPane : public test_support::TmuxPane {
 public:
  explicit TmuxPane(const std::string& directory)
      : test_support::TmuxPane({.name = "applyform-test",
                                .program = "'" APPLYFORM_BINARY "'",
                                .workingDirectory = directory,
                                .modesBeforeFile = "stty.before",
                                .modesAfterFile = "stty.after",
                                .statusFile = "rc",
                                .utf8Locale = true}) {}

  // Waits long, only so that a broken program cannot hang the suite.
  static bool WaitFor(const std::function<bool()>& ready) {
    return test_support::TmuxPane::WaitFor(
        ready, {.limit = std::chrono::seconds(60), .interval = std::chrono::milliseconds(100)});
  }
};

void StartFormInPane(TmuxPane& pane) {
  ASSERT_TRUE(pane.Start());
  ASSERT_TRUE(pane.WaitFor([&] { return pane.Capture().find("Complete O Meter") != std::string::npos; }))
      << pane.Capture();
}

TEST(ProgramInTerminal, FormTypedInATmuxPane) {
  if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  ScratchDirectory dir;
  TmuxPane pane(dir.path());
  ASSERT_NO_FATAL_FAILURE(StartFormInPane(pane));

  std::vector<std::string> answers = kAnswers;
  answers[9] = "·■ 40 megs";  // typed as UTF-8, stored as code page 437
  for (const std::string& answer : answers) {
    pane.Type(answer);
    pane.Press("Enter");
  }
  ASSERT_TRUE(pane.WaitFor([&] { return pane.Capture().find("Press any key to continue") != std::string::npos; }))
      << pane.Capture();
  pane.Type("x");
  ASSERT_TRUE(pane.WaitFor([] { return FileExists("rc"); })) << pane.Capture();

  EXPECT_EQ(ReadWholeFile("rc"), "0\n");
  std::vector<std::string> expected = kAnswers;
  expected[9] = Cp437("·■ 40 megs");
  EXPECT_EQ(ReadWholeFile(kFile), ExpectedFile(expected));
  EXPECT_EQ(ReadWholeFile("stty.after"), ReadWholeFile("stty.before")) << "the terminal is restored";

  const std::string text = pane.Capture();
  using namespace applyform::settings;
  const std::string closing =
      "\n" + Repeat(" ", 11) + "Rename WEXLNET.APP to the first letters of your board name.\n" +
      Repeat(" ", 28) + "Ex: KESTRELS.APP\n" + Repeat(" ", 22) + "Then zip it up and send it to:\n\n" +
      Repeat(" ", 23) + std::string(kHeadquartersBoard) + " " + std::string(kHeadquartersNumber) + "\n" +
      Repeat(" ", 33) + "Nup: " + std::string(kJoinPassword) + "\n\n" + Repeat(" ", 23) +
      "Thank you for applying to WEXLnet.\n" + Repeat(" ", 22) + "Coding:  " + std::string(kCodingCredits) +
      "\n";
  EXPECT_EQ(text.substr(0, closing.size()), closing) << "the closing lines stay at the top of the terminal";
  const std::string coloured = pane.Capture(true);
  const std::size_t thanks = coloured.find("Thank you for applying to WEXLnet.");
  ASSERT_NE(thanks, std::string::npos) << coloured;
  const std::size_t sgr = coloured.rfind("\x1b[", thanks);
  ASSERT_NE(sgr, std::string::npos);
  const std::string colours = coloured.substr(sgr + 2, coloured.find('m', sgr) - sgr - 2);
  EXPECT_TRUE(IsCyanForeground(colours)) << colours;
}

TEST(ProgramInTerminal, CtrlCInTheFifthQuestionKeepsTheFormAndWholeBlocks) {
  if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  ScratchDirectory dir;
  TmuxPane pane(dir.path());
  ASSERT_NO_FATAL_FAILURE(StartFormInPane(pane));
  for (int i = 0; i < 4; ++i) {
    pane.Type("abcdefghij");
    pane.Press("Enter");
  }
  pane.Type("par");
  ASSERT_TRUE(pane.WaitFor([&] { return pane.Capture().find("par") != std::string::npos; })) << pane.Capture();
  pane.Press("C-c");
  ASSERT_TRUE(pane.WaitFor([] { return FileExists("rc"); })) << pane.Capture();

  EXPECT_EQ(ReadWholeFile("rc"), "255\n");
  std::vector<std::string> answers(4, "abcdefghij");
  answers.resize(15);
  EXPECT_EQ(ReadWholeFile(kFile), ExpectedFile(answers).substr(0, 128));
  EXPECT_EQ(ReadWholeFile("stty.after"), ReadWholeFile("stty.before")) << "the terminal is restored";
  // The form stays on the terminal with "^C" right after the typed letters.
  const std::string text = pane.Capture();
  EXPECT_NE(text.find("Complete O Meter :27%"), std::string::npos) << text;
  EXPECT_NE(text.find("Baud Rate  \u25A0:par^C"), std::string::npos) << text;
}

}  // namespace
}  // namespace applyform_test
