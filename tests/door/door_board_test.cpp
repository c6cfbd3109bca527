// The door on a board: the reader and the form started with a drop file
// and the caller's connection, the caller's terminal decoding what comes
// back as a BBS terminal does. Every screen must equal the headless one
// of the same keys, cell for cell.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "applyform/form_flow.h"
#include "board.h"
#include "expected_screens.h"
#include "headless/scripted_backend.h"
#include "process.h"
#include "reader/run_reader.h"
#include "scratch_directory.h"
#include "terminal/renderer.h"
#include "terminal/screen_fit.h"

namespace door_test {
namespace {

namespace rk = reader::testing::keys;
using test_support::ScratchDirectory;

console::ScriptedRun Headless(void (*program)(console::Pc&), const std::string& keys) {
  return console::RunScripted(program, keys);
}

// The exit status of a wait status, or -1 when it did not exit.
int ExitStatus(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

class ReaderEntry : public testing::TestWithParam<int> {};

TEST_P(ReaderEntry, ShowsTheHeadlessScreenOnATelnetSocket) {
  ScratchDirectory dir;
  BoardSession board(READER_BINARY, DropForm::Door32Telnet, dir.path());
  // The title first, then the entry opened, then a page down in it.
  ASSERT_EQ(board.WaitForScreen(Headless(reader::RunReader, "").display), "") << "the title";
  const std::string open = rk::ToEntry(GetParam());
  board.Send(WireKeys(open, true));
  EXPECT_EQ(board.WaitForScreen(Headless(reader::RunReader, open).display), "") << "entry " << GetParam();
  board.Send(WireKeys(rk::PgDn, true));
  EXPECT_EQ(board.WaitForScreen(Headless(reader::RunReader, open + rk::PgDn).display), "")
      << "entry " << GetParam() << " a page down";
}

INSTANTIATE_TEST_SUITE_P(AllThirteen, ReaderEntry, testing::Range(1, 14));

struct Connection {
  const char* name;
  DropForm form;
};

class ReaderFarewell : public testing::TestWithParam<Connection> {};

TEST_P(ReaderFarewell, QuitLeavesTheFarewellAndTurnsWrapBackOn) {
  ScratchDirectory dir;
  BoardSession board(READER_BINARY, GetParam().form, dir.path());
  const std::string quit = rk::Left + rk::Enter;  // the bar wraps to Quit
  board.Send(WireKeys(quit, board.telnet()));
  EXPECT_EQ(ExitStatus(board.WaitForEnd()), 0);
  const console::ScriptedRun expected = Headless(reader::RunReader, quit);
  EXPECT_EQ(board.screen().Differences(expected.display), "");
  const std::string& sent = board.received();
  EXPECT_EQ(sent.substr(sent.size() - 3 * 5), "\x1b[0m\x1b[?7h\x1b[?25h") << "ends with the terminal's modes back";
}

INSTANTIATE_TEST_SUITE_P(Connections, ReaderFarewell,
                         testing::Values(Connection{"Door32Telnet", DropForm::Door32Telnet},
                                         Connection{"Door32Local", DropForm::Door32Local},
                                         Connection{"DoorSys", DropForm::DoorSys}),
                         [](const testing::TestParamInfo<Connection>& info) { return std::string(info.param.name); });

// Fifteen answers; one holds FFh (the code page's no-break space), which
// travels doubled both ways on a telnet link.
std::string FormKeys(int answers) {
  std::string keys;
  for (int n = 1; n <= answers; ++n) keys += "answer " + std::to_string(n) + (n == 3 ? "\xff" "x" : "") + "\r";
  return keys;
}

class WholeForm : public testing::TestWithParam<Connection> {};

TEST_P(WholeForm, EveryScreenAndTheFileAreTheHeadlessOnes) {
  std::string expectedFile;
  console::ScriptedRun halfway, whole;
  const std::string keys = FormKeys(15) + " ";
  {
    ScratchDirectory headless;
    halfway = Headless(applyform::RunForm, FormKeys(7));
  }
  {
    ScratchDirectory headless;
    whole = Headless(applyform::RunForm, keys);
    expectedFile = test_support::ReadFile(headless.path() + "/WEXLNET.APP");
  }
  ASSERT_FALSE(expectedFile.empty());
  ScratchDirectory dir;
  BoardSession board(APPLYFORM_BINARY, GetParam().form, dir.path());
  board.Send(WireKeys(FormKeys(7), board.telnet()));
  // The headless form ends where its keys do; its last frame is the one
  // that waited for the eighth answer.
  EXPECT_EQ(board.WaitForScreen(halfway.lastShown), "") << "after seven answers";
  board.Send(WireKeys(keys.substr(FormKeys(7).size()), board.telnet()));
  EXPECT_EQ(ExitStatus(board.WaitForEnd()), 0);
  EXPECT_EQ(board.screen().Differences(whole.display), "") << "the closing instructions";
  // The form writes in the door's working directory, the board's node directory.
  EXPECT_EQ(test_support::ReadFile(dir.path() + "/WEXLNET.APP"), expectedFile);
  if (board.telnet()) {
    // Every FFh on the wire is one of a pair.
    const std::string& wire = board.wire();
    std::size_t pairs = 0;
    for (std::size_t at = 0; at < wire.size(); ++at) {
      if (wire[at] != '\xff') continue;
      ASSERT_TRUE(at + 1 < wire.size() && wire[at + 1] == '\xff') << "a lone FFh at " << at;
      ++pairs;
      ++at;
    }
    EXPECT_GT(pairs, 0u) << "the answer's FFh was echoed";
  }
}

INSTANTIATE_TEST_SUITE_P(Connections, WholeForm,
                         testing::Values(Connection{"Door32Telnet", DropForm::Door32Telnet},
                                         Connection{"DoorSys", DropForm::DoorSys}),
                         [](const testing::TestParamInfo<Connection>& info) { return std::string(info.param.name); });

TEST(TelnetInput, NegotiationsWindowSizeAndCrNulAreNoKeys) {
  ScratchDirectory dir;
  BoardSession board(READER_BINARY, DropForm::Door32Telnet, dir.path());
  const std::string iac = "\xff";
  const std::string keys = rk::ToEntry(5);
  // What a terminal sends a board unasked: its answers to negotiations and
  // its window size, between the keys; Enter as CR NUL.
  std::string wire = iac + "\xfb\x18" + iac + "\xfd\x03" + iac + "\xfa\x1f" + std::string("\x00\x50\x00\x19", 4) + iac +
                     "\xf0";
  const std::string keysOnWire = WireKeys(keys, true, std::string("\r\0", 2));
  for (char c : keysOnWire) {
    wire.push_back(c);
    if (c == '\x1b') wire += iac + "\xf1";  // NOP inside a key's sequence
  }
  board.Send(wire);
  EXPECT_EQ(board.WaitForScreen(Headless(reader::RunReader, keys).display), "");
}

// A caller whose telnet says its window has 24 rows gets 24 of the 25,
// the row that carries least left out, as on a terminal of 24 rows:
// nothing is drawn below its last row and nothing scrolls.
TEST(CallerWindow, TwentyFourRowsGetTheShortView) {
  ScratchDirectory dir;
  BoardSession board(READER_BINARY, DropForm::Door32Telnet, dir.path(), 1800, console::kRows - 1);
  const std::string iac = "\xff";
  const std::string keys = rk::Right;  // a screen whose last row is not blank
  board.Send(iac + "\xfa\x1f" + std::string("\x00\x50\x00\x18", 4) + iac + "\xf0" + WireKeys(keys, true));
  const console::Display display = Headless(reader::RunReader, keys).display;
  // The screen has one row that carries least, whatever was left out
  // before (a 25-row drawing on 24 rows would show the last row over the
  // one above it).
  const int leftOut = console::terminal::RowToLeaveOut(display, -1);
  auto view = std::make_unique<console::Display>();
  console::terminal::MakeShortView(display, leftOut, *view);
  EXPECT_EQ(board.WaitForScreen(*view), "");
  EXPECT_EQ(board.screen().terminal().linesScrolledOff, 0);
}

TEST(TimeRunningOut, MidArticleEndsWithTheFarewell) {
  ScratchDirectory dir;
  // DOOR.SYS gives the time to the second.
  BoardSession board(READER_BINARY, DropForm::DoorSys, dir.path(), 3);
  const std::string keys = rk::ToEntry(9);
  board.Send(WireKeys(keys, false));
  EXPECT_EQ(board.WaitForScreen(Headless(reader::RunReader, keys).display), "") << "the article";
  EXPECT_EQ(ExitStatus(board.WaitForEnd()), 0);
  const std::string quit = rk::Left + rk::Enter;
  EXPECT_EQ(board.screen().Differences(Headless(reader::RunReader, quit).display), "") << "the farewell";
}

TEST(TimeRunningOut, MidFormKeepsTheWholeBlocksAndSaysWhy) {
  ScratchDirectory dir;
  BoardSession board(APPLYFORM_BINARY, DropForm::DoorSys, dir.path(), 4);
  board.Send(WireKeys(FormKeys(5), false));
  EXPECT_EQ(ExitStatus(board.WaitForEnd()), 255);
  const std::string file = test_support::ReadFile(dir.path() + "/WEXLNET.APP");
  EXPECT_EQ(file.size() % 128, 0u);
  EXPECT_NE(file.find("answer 1"), std::string::npos) << "the first block was written";
  const std::string line = "Your time on the board is up: the application was not finished.";
  std::string shown;
  for (int column = 0; column < static_cast<int>(line.size()); ++column) {
    const char32_t glyph = board.screen().terminal().GlyphAt(23, column);
    shown.push_back(glyph < 0x80 ? static_cast<char>(glyph) : '?');
  }
  EXPECT_EQ(shown, line);
}

}  // namespace
}  // namespace door_test

namespace door_test {
namespace {

struct Refusal {
  int status = -1;
  std::string output, error;  // standard output (the caller, for stdio) and standard error
  std::string sentOnSocket;   // what the caller's socket got
};

std::string ReadAllFrom(int fd) {
  std::string text;
  char bytes[4096];
  for (ssize_t got; (got = read(fd, bytes, sizeof bytes)) > 0;) text.append(bytes, static_cast<std::size_t>(got));
  return text;
}

// Runs `binary --door path` with a connected socket pair's end and an
// unconnected stream socket inherited (their numbers in `connected` and
// `unconnected` for the drop file), standard input on /dev/null.
template <typename WriteDropFile>
Refusal RunRefused(const char* binary, const std::string& directory, WriteDropFile write) {
  int pair[2], out[2], err[2];
  EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  const int unconnected = socket(AF_UNIX, SOCK_STREAM, 0);
  EXPECT_EQ(pipe(out), 0);
  EXPECT_EQ(pipe(err), 0);
  const std::string path = write(pair[1], unconnected);
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    if (chdir(directory.c_str()) != 0) _exit(126);
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    close(pair[0]);
    execl(binary, binary, "--door", path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  close(pair[1]);
  close(unconnected);
  Refusal refusal;
  refusal.output = ReadAllFrom(out[0]);
  refusal.error = ReadAllFrom(err[0]);
  int status = -1;
  waitpid(pid, &status, 0);
  refusal.status = ExitStatus(status);
  refusal.sentOnSocket = ReadAllFrom(pair[0]);  // its other end closed with the door
  close(out[0]);
  close(err[0]);
  close(pair[0]);
  return refusal;
}

std::string Door32With(int handleLine, const std::string& handle, int line = 0, const std::string& value = "") {
  std::string text;
  const std::string lines[] = {"2", handle, "38400", "Test Board", "1", "Ada", "ada", "50", "20", "1", "1"};
  for (int n = 1; n <= 11; ++n) {
    if (n == handleLine) {
      text += handle + "\r\n";
      continue;
    }
    text += (n == line ? value : lines[n - 1]) + "\r\n";
  }
  return text;
}

std::string FirstLines(const std::string& text, int count) {
  std::size_t at = 0;
  for (int n = 0; n < count; ++n) at = text.find('\n', at) + 1;
  return text.substr(0, at);
}

struct BadDropFile {
  const char* name;
  // The drop file's text, given the connected socket's and the
  // unconnected one's numbers; null: no file at all.
  std::string (*text)(int connected, int unconnected);
  const char* where;  // what standard error names after the path: ":9:" or ": cannot"
};

const BadDropFile kBadDropFiles[] = {
    {"Missing", nullptr, ": cannot open: No such file or directory"},
    {"Short", [](int c, int) { return FirstLines(Door32With(2, std::to_string(c)), 9); }, ":10: missing"},
    {"MinutesNotNumeric", [](int c, int) { return Door32With(2, std::to_string(c), 9, "plenty"); }, ":9:"},
    {"HandleMinusOne", [](int, int) { return Door32With(2, "-1"); }, ":2:"},
    {"HandleClosed", [](int, int) { return Door32With(2, "250"); }, ":2:"},
    {"HandleNotASocket", [](int, int) { return Door32With(2, "0"); }, ":2:"},
    {"HandleUnconnected", [](int, int u) { return Door32With(2, std::to_string(u)); }, ":2:"},
    {"EmulationAscii", [](int c, int) { return Door32With(2, std::to_string(c), 10, "0"); }, ":10:"},
};

class RefusedDropFile : public testing::TestWithParam<BadDropFile> {};

TEST_P(RefusedDropFile, OneLineNamingFileAndLineStatusTwoNothingSent) {
  for (const char* binary : {READER_BINARY, APPLYFORM_BINARY}) {
    ScratchDirectory dir;
    const BadDropFile& bad = GetParam();
    const std::string path = dir.path() + "/DOOR32.SYS";
    const Refusal refusal = RunRefused(binary, dir.path(), [&](int connected, int unconnected) {
      if (bad.text != nullptr) std::ofstream(path, std::ios::binary) << bad.text(connected, unconnected);
      return path;
    });
    EXPECT_EQ(refusal.status, 2) << binary;
    EXPECT_EQ(refusal.output, "") << binary;
    EXPECT_EQ(refusal.sentOnSocket, "") << binary;
    ASSERT_FALSE(refusal.error.empty()) << binary;
    EXPECT_EQ(refusal.error.find('\n'), refusal.error.size() - 1) << "one line: " << refusal.error;
    EXPECT_NE(refusal.error.find(path + bad.where), std::string::npos) << refusal.error;
    EXPECT_EQ(dir.Names(), bad.text != nullptr ? std::vector<std::string>{"DOOR32.SYS"} : std::vector<std::string>{})
        << "the form wrote nothing";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedDropFile, testing::ValuesIn(kBadDropFiles),
                         [](const testing::TestParamInfo<BadDropFile>& info) { return std::string(info.param.name); });

TEST(RefusedDropFile, ADirectoryCannotBeRead) {
  ScratchDirectory dir;
  const Refusal refusal = RunRefused(READER_BINARY, dir.path(), [&](int, int) { return dir.path(); });
  EXPECT_EQ(refusal.status, 2);
  EXPECT_NE(refusal.error.find(dir.path() + ": cannot read: Is a directory"), std::string::npos) << refusal.error;
  EXPECT_EQ(refusal.sentOnSocket, "");
}

}  // namespace
}  // namespace door_test

namespace door_test {
namespace {

// The bytes of `display` drawn afresh in ANSI-BBS: one full screen.
std::size_t FullScreenBytes(const console::Display& display) {
  struct Counter final : console::terminal::ByteSink {
    void Write(const char*, std::size_t count) override { bytes += count; }
    std::size_t bytes = 0;
  } counter;
  console::terminal::Renderer renderer(counter, console::terminal::ColourMode::Ansi16);
  renderer.SetAnsiBbs();
  renderer.Frame(display);
  return counter.bytes;
}

class SlowLink : public testing::TestWithParam<long> {};

TEST_P(SlowLink, ABurstOfKeysEndsOnItsScreenWithoutTheStaleFrames) {
  ScratchDirectory dir;
  BoardSession board(READER_BINARY, DropForm::Door32Telnet, dir.path());
  const std::string open = rk::ToEntry(9);
  board.Send(WireKeys(open, true));
  ASSERT_EQ(board.WaitForScreen(Headless(reader::RunReader, open).display), "");
  board.Throttle(GetParam());
  // Thirty keys as a held key repeats, each of which scrolls the article:
  // far more screens than the link can carry.
  std::vector<std::string> keys(20, rk::Down);
  keys.insert(keys.end(), 6, rk::Up);
  keys.insert(keys.end(), 4, rk::PgDn);
  std::string burst;
  std::vector<std::string> wire;
  for (const std::string& key : keys) {
    burst += key;
    wire.push_back(WireKeys(key, true));
  }
  board.Type(wire, std::chrono::milliseconds(15));
  const std::size_t before = board.wire().size();
  const console::ScriptedRun expected = Headless(reader::RunReader, open + burst);
  EXPECT_EQ(board.WaitForScreen(expected.display), "");
  board.ReadUntilQuiet(std::chrono::milliseconds(200));
  const std::size_t after = board.wire().size() - before;
  EXPECT_LE(after, FullScreenBytes(expected.display)) << "bytes after the burst at " << GetParam() << " bit/s";
  std::printf("%zu bytes after the burst, a full screen %zu\n", after, FullScreenBytes(expected.display));
  EXPECT_EQ(board.screen().Differences(expected.display), "") << "nothing came after the final screen";
}

INSTANTIATE_TEST_SUITE_P(Speeds, SlowLink, testing::Values(9600L, 38400L),
                         [](const testing::TestParamInfo<long>& info) { return std::to_string(info.param); });

}  // namespace
}  // namespace door_test

namespace door_test {
namespace {

// The connection's open file description is the board's too: the door
// never makes it non-blocking, so a door killed mid-frame leaves the
// board's descriptor as it was.
struct SharedConnection {
  const char* name;
  bool socket;  // a telnet socket handed over; else pipes as standard input and output
};

class BoardDescriptor : public testing::TestWithParam<SharedConnection> {};

TEST_P(BoardDescriptor, StaysBlockingWhileTheDoorRunsAndAfterItIsKilled) {
  test_support::ScratchDirectory dir;
  int keys[2], screen[2];  // the caller's keys in, the door's bytes out
  if (GetParam().socket) {
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, keys), 0);
    screen[0] = keys[0];
    screen[1] = keys[1];
  } else {
    ASSERT_EQ(pipe(keys), 0);
    ASSERT_EQ(pipe(screen), 0);
  }
  const int doorOutput = screen[1];
  const std::string dropFile = WriteDropFile(dir.path(), GetParam().socket ? DropForm::Door32Telnet : DropForm::Door32Local,
                                             doorOutput, 1800);
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    if (!GetParam().socket) {
      dup2(keys[0], STDIN_FILENO);
      dup2(screen[1], STDOUT_FILENO);
    }
    execl(READER_BINARY, READER_BINARY, "--door", dropFile.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The title on its way: the door has its output set up.
  char first[64];
  ASSERT_GT(read(screen[0], first, sizeof first), 0);
  EXPECT_EQ(fcntl(doorOutput, F_GETFL) & O_NONBLOCK, 0) << "while the door runs";
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  EXPECT_EQ(fcntl(doorOutput, F_GETFL) & O_NONBLOCK, 0) << "after the door was killed";
  for (int fd : {keys[0], keys[1]}) close(fd);
  if (!GetParam().socket)
    for (int fd : {screen[0], screen[1]}) close(fd);
}

INSTANTIATE_TEST_SUITE_P(Connections, BoardDescriptor,
                         testing::Values(SharedConnection{"TelnetSocket", true}, SharedConnection{"Pipes", false}),
                         [](const testing::TestParamInfo<SharedConnection>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace door_test
