// The backend for machines without a terminal, with standard input and
// standard output swapped for pipes inside the test process.
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/pc.h"
#include "headless/stdin_backend.h"
#include "console/stdin_keys.h"

namespace console_test {
namespace {

// Puts a pipe in place of `fd` for the scope; the other end stays with the test.
class PipedDescriptor {
 public:
  // Standard input gets the pipe's read end and the test keeps the write end; for another
  // descriptor it is the other way round. The original is duplicated first, so that Restore can
  // put it back.
  explicit PipedDescriptor(int fd) : fd_(fd) {
    int ends[2];
    if (pipe(ends) != 0) ADD_FAILURE() << "pipe failed";
    saved_ = dup(fd_);
    const bool input = fd_ == STDIN_FILENO;
    dup2(input ? ends[0] : ends[1], fd_);
    // Leaves `fd_` as the only descriptor in this process for that end. With a second copy of a
    // write end open, the reader would never see the end of the data.
    close(input ? ends[0] : ends[1]);
    other_ = input ? ends[1] : ends[0];
  }
  ~PipedDescriptor() {
    Restore();
    if (other_ >= 0) close(other_);
  }
  // Putting the original back also closes the pipe end that stood in `fd_`. The -1 makes a second
  // call do nothing, so a test may restore early and leave the destructor to run as usual.
  void Restore() {
    if (saved_ < 0) return;
    dup2(saved_, fd_);
    close(saved_);
    saved_ = -1;
  }
  void Send(std::string_view bytes) { ASSERT_EQ(write(other_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
  void CloseOtherEnd() {
    close(other_);
    other_ = -1;
  }
  // Reads up to the end of the pipe, so for an output pipe Restore must come first: while the
  // write end is open, the last read would block.
  std::string ReceiveAll() {
    std::string text;
    char chunk[256];
    ssize_t got;
    while ((got = read(other_, chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<std::size_t>(got));
    return text;
  }

 private:
  int fd_;
  int saved_ = -1;
  int other_ = -1;
};

// The loop has no exit of its own; it relies on ReadKeyNoEcho throwing ProgramEnd, which is copied
// out for the caller to check.
std::vector<int> ReadUntilEnd(console::Pc& pc, console::ProgramEnd& end) {
  std::vector<int> read;
  try {
    for (;;) read.push_back(pc.ReadKeyNoEcho());
  } catch (const console::ProgramEnd& e) {
    end = e;
  }
  return read;
}

TEST(StdinBackend, BytesOfStandardInputAreKeysAndItsEndIsABreak) {
  PipedDescriptor input(STDIN_FILENO);
  // The explicit length keeps the zero byte, at which a plain C string would end.
  input.Send(std::string("\r\0\x50q", 4));
  input.CloseOtherEnd();
  auto backend = console::MakeStdinBackend();
  console::Pc pc(*backend);
  // Starts with a kind and code that the test does not expect, so the check below fails if nothing
  // was assigned.
  console::ProgramEnd end{console::ProgramEnd::Kind::Exit, 99};
  EXPECT_EQ(ReadUntilEnd(pc, end), (std::vector<int>{0x0D, 0x00, 0x50, 'q'}));
  EXPECT_EQ(end.kind, console::ProgramEnd::Kind::Break);
  EXPECT_TRUE(pc.InputExhausted());
}

TEST(StdinBackend, CtrlCIsABreak) {
  PipedDescriptor input(STDIN_FILENO);
  input.Send("\x03");
  auto backend = console::MakeStdinBackend();
  console::Pc pc(*backend);
  // Keeps the break pending for the test to look at, instead of letting it end the program.
  pc.SetDefaultBreakHandling(false);
  pc.WaitForEvent();
  EXPECT_TRUE(pc.BreakPending());
  EXPECT_FALSE(pc.InputExhausted()) << "the pipe is still open";
}

TEST(StdinBackend, StandardOutputIsUtf8WithNewlineLineEnds) {
  auto backend = console::MakeStdinBackend();
  EXPECT_FALSE(backend->StandardOutputIsScreen());
  console::Pc pc(*backend);
  std::string written;
  {
    // Until Restore, anything the process prints to standard output lands in the pipe, so the
    // checks wait until after it.
    PipedDescriptor output(STDOUT_FILENO);
    pc.PrintDollarString(reinterpret_cast<const std::uint8_t*>("Bye \xDB\xB0\x01!\r\nnext\tcol\r\n$gone"));
    output.Restore();
    written = output.ReceiveAll();
  }
  EXPECT_EQ(written, "Bye \u2588\u2591\u263A!\nnext\tcol\n") << "as beside a terminal: Tab stays Tab";
  // The text went to standard output alone; the emulated display is still blank.
  for (const console::Cell& cell : pc.display().cells) ASSERT_EQ(cell, (console::Cell{' ', 0x07}));
}

// Records keys as their bytes and a break as "{BRK}".
class KeyRecorder : public console::InputSink {
 public:
  void Key(std::uint8_t dosByte) override { text.push_back(static_cast<char>(dosByte)); }
  void Break() override { text += "{BRK}"; }
  void EndOfInput() override { text += "{END}"; }
  std::string text;
};

struct StdinKeysCase {
  const char* name;
  std::vector<std::string> reads;  // what each read() of standard input gave
  std::string keys;
};

TEST(StdinKeys, CtrlCIsABreakButNotAsTheScanCodeAfterAZero) {
  using namespace std::string_literals;
  // The byte after a zero is taken as a scan code whatever it is: in "\0\0\x03" the second zero
  // completes the key, so the 3 is a break. The `s` suffix keeps the zeros in the strings.
  const StdinKeysCase cases[] = {
      {"CtrlC", {"a\x03z"s}, "a{BRK}z"},
      {"CtrlAtIsZeroThenScanCode3", {"\0\x03\x03"s}, "\0\x03{BRK}"s},
      {"SplitAfterTheZero", {"\0"s, "\x03"s, "\x03"s}, "\0\x03{BRK}"s},
      {"TwoZerosAreOneKey", {"\0\0\x03"s}, "\0\0{BRK}"s},
      {"ExtendedKeyThenCtrlC", {"\0\x50\x03"s}, "\0\x50{BRK}"s},
  };
  for (const StdinKeysCase& c : cases) {
    // A new object for each case, because a zero at the end of one Feed still affects the first
    // byte of the next.
    console::StdinKeys keys;
    KeyRecorder recorder;
    for (const std::string& read : c.reads)
      keys.Feed(reinterpret_cast<const std::uint8_t*>(read.data()), read.size(), recorder);
    EXPECT_EQ(recorder.text, c.keys) << c.name;
  }
}

}  // namespace
}  // namespace console_test
