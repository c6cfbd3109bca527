// The reader program as a user runs it: in a real terminal (a tmux pane on
// a private server) and with no terminal at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console/cp437.h"
#include "expected_screens.h"

namespace reader::testing {
namespace {

namespace fs = std::filesystem;

std::string Utf8(std::uint8_t byte) {
  char out[4];
  return std::string(out, console::Cp437ToUtf8(byte, out));
}

// The screen as text rows, trailing blanks trimmed, as capture-pane gives it.
std::vector<std::string> TextRows(const Screen& screen) {
  std::vector<std::string> rows;
  for (int r = 0; r < console::kRows; ++r) {
    std::string row;
    int end = console::kColumns;
    while (end > 0 && screen.cells[r * 80 + end - 1].character == 0x20) --end;
    for (int c = 0; c < end; ++c) row += Utf8(screen.cells[r * 80 + c].character);
    rows.push_back(row);
  }
  return rows;
}

std::string Farewell(bool asText) {
  std::string out;
  for (std::uint8_t b : kIssueImage.farewellMessage) {
    if (b == '$') break;
    if (asText && b == 0x0D) continue;
    out += asText && b == 0x0A ? "\n" : Utf8(b);
  }
  return out;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Output of a shell command.
std::string Run(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

// Polls until `done` holds; a generous bound only turns a hang into a failure.
bool Eventually(const std::function<bool()>& done) {
  for (int i = 0; i < 400; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return done();
}

class TmuxPane {
 public:
  TmuxPane() {
    char pattern[] = "/tmp/reader-tmux-XXXXXX";
    dir_ = mkdtemp(pattern);
    socket_ = "reader-test-" + std::to_string(getpid());
    // The pane's shell records the terminal's modes around the reader and its status.
    std::ofstream script(dir_ / "run.sh");
    script << "while [ ! -e " << (dir_ / "go") << " ]; do sleep 0.02; done\n"
           << "stty -g > " << (dir_ / "before") << "\n"
           << READER_BINARY << "\n"
           << "echo $? > " << (dir_ / "status.tmp") << "\n"
           << "stty -g > " << (dir_ / "after") << "\n"
           << "mv " << (dir_ / "status.tmp") << " " << (dir_ / "status") << "\n"
           << "exec sleep 600\n";
    script.close();
    Tmux("new-session -d -x 80 -y 25 'sh " + (dir_ / "run.sh").string() + "'");
    Tmux("set -g status off");  // the whole 80x25 window for the pane
    std::ofstream(dir_ / "go").put('\n');
  }
  ~TmuxPane() {
    Tmux("kill-server");
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  std::string Tmux(const std::string& args) {
    return Run("tmux -L " + socket_ + " -f /dev/null " + args + " 2>&1");
  }
  void Keys(const std::string& names) { Tmux("send-keys -t 0 " + names); }
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    std::stringstream text(Tmux("capture-pane -p -t 0"));
    for (std::string line; std::getline(text, line);) rows.push_back(line);
    rows.resize(console::kRows);
    return rows;
  }
  // Waits until the pane shows `screen`'s characters; false (and the last
  // pane on record) when it never does.
  bool Shows(const Screen& screen) {
    const std::vector<std::string> expected = TextRows(screen);
    if (Eventually([&] { return Rows() == expected; })) return true;
    const std::vector<std::string> got = Rows();
    for (int r = 0; r < console::kRows; ++r)
      if (got[r] != expected[r])
        ADD_FAILURE() << "row " << r << "\n  expected: " << expected[r] << "\n  got:      " << got[r];
    return false;
  }
  bool Ended() {
    return Eventually([&] { return fs::exists(dir_ / "status"); });
  }
  std::string Status() { return ReadFile(dir_ / "status"); }
  std::string ModesBefore() { return ReadFile(dir_ / "before"); }
  std::string ModesAfter() { return ReadFile(dir_ / "after"); }

 private:
  fs::path dir_;
  std::string socket_;
};

TEST(ReaderInATerminal, WalkTheMenusReadAnEntryScrollLeaveAndQuit) {
  TmuxPane pane;
  ASSERT_TRUE(pane.Shows(MenuScreenOf(kIssueImage, {MenuId::Info, 0}, kModeSetBlank)));
  pane.Keys("Right Enter");
  ASSERT_TRUE(pane.Shows(MenuScreenOf(kIssueImage, {MenuId::Articles, 1}, kModeSetBlank)));
  pane.Keys("Down Down Down Down");
  ASSERT_TRUE(pane.Shows(MenuScreenOf(kIssueImage, {MenuId::Articles, 5}, kModeSetBlank)));
  pane.Keys("Enter");
  ASSERT_TRUE(pane.Shows(ViewerScreenOf(kIssueImage, 9, 0)));
  pane.Keys("NPage");
  ASSERT_TRUE(pane.Shows(ViewerScreenOf(kIssueImage, 9, 16)));
  pane.Keys("Up");
  ASSERT_TRUE(pane.Shows(ViewerScreenOf(kIssueImage, 9, 15)));
  pane.Keys("Escape");
  ASSERT_TRUE(pane.Shows(MenuScreenOf(kIssueImage, {MenuId::Articles, 5}, kViewerBlank)));
  pane.Keys("Right Right");
  ASSERT_TRUE(pane.Shows(MenuScreenOf(kIssueImage, {MenuId::Quit, 0}, kViewerBlank)));
  pane.Keys("Enter");
  ASSERT_TRUE(pane.Ended());
  EXPECT_EQ(pane.Status(), "0\n");
  EXPECT_EQ(pane.ModesAfter(), pane.ModesBefore());
  // The farewell stays on the terminal after the program has ended.
  std::stringstream farewell(Farewell(/*asText=*/true));
  const std::vector<std::string> rows = pane.Rows();
  for (std::string line; std::getline(farewell, line);) {
    if (line.empty()) continue;
    EXPECT_NE(std::find(rows.begin(), rows.end(), line), rows.end()) << "missing: " << line;
  }
}

TEST(ReaderInATerminal, CtrlCEndsItAsAnInterruptAndRestoresTheTerminal) {
  for (const char* keys : {"", "Enter Enter"}) {  // in the menus and in the viewer
    TmuxPane pane;
    ASSERT_TRUE(pane.Shows(MenuScreenOf(kIssueImage, {MenuId::Info, 0}, kModeSetBlank)));
    if (*keys) {
      pane.Keys(keys);
      ASSERT_TRUE(pane.Shows(ViewerScreenOf(kIssueImage, 1, 0)));
    }
    pane.Keys("C-c");
    ASSERT_TRUE(pane.Ended());
    EXPECT_EQ(pane.Status(), "130\n");
    EXPECT_EQ(pane.ModesAfter(), pane.ModesBefore());
  }
}

// With no terminal at all (no controlling terminal, keys on standard input,
// standard output a pipe), the farewell comes out as text lines.
TEST(ReaderWithoutATerminal, KeysFromStandardInputAndTheFarewellAsTextOnStandardOutput) {
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setsid();  // no controlling terminal
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[1]);
    close(out[0]);
    execl(READER_BINARY, READER_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  const std::string keys = keys::Right + keys::Enter + keys::Down + keys::Enter + keys::PgDn +
                           keys::Esc + keys::Left + keys::Left + keys::Enter;
  ASSERT_EQ(write(in[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  close(in[1]);
  std::string output;
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) output.append(buffer, n);
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(output, Farewell(/*asText=*/true));
}

}  // namespace
}  // namespace reader::testing
