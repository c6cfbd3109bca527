/*
 * Runs a door program as a child process and plays the board and the caller around it.
 * BoardSession makes a socket pair, writes a drop file that can name the door's end of it, and
 * only then forks, so the descriptor number is valid in the child. The reading methods all go
 * through ReadSome, which keeps the raw bytes, undoes telnet doubling and feeds the rest to
 * CallerScreen. That emulated terminal is then compared cell by cell with the display the test
 * expects.
 */
#include "board.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "console/cp437.h"
#include "terminal/colour.h"
#include "terminal/shown_cell.h"

namespace door_test {

using console::terminal::Rgb;

// Turns DOS key bytes into what a caller's terminal sends. A zero and its scan code become one
// escape sequence, so 00 48 goes out as ESC [ A; a scan code outside the table sends nothing. A
// zero at the very end has no scan code and goes out as it is.
std::string WireKeys(const std::string& dosKeys, bool telnet, const std::string& enter) {
  struct Extended {
    char scanCode;
    const char* wire;
  };
  static constexpr Extended kExtended[] = {{'\x4b', "\x1b[D"}, {'\x4d', "\x1b[C"}, {'\x48', "\x1b[A"},
                                           {'\x50', "\x1b[B"}, {'\x49', "\x1b[V"}, {'\x51', "\x1b[U"}};
  std::string wire;
  for (std::size_t i = 0; i < dosKeys.size(); ++i) {
    const char byte = dosKeys[i];
    if (byte == '\0' && i + 1 < dosKeys.size()) {
      ++i;
      for (const Extended& key : kExtended)
        if (key.scanCode == dosKeys[i]) wire += key.wire;
      continue;
    }
    if (byte == '\r') {
      wire += enter;
      continue;
    }
    wire.push_back(byte);
    // FF introduces a telnet command, so as data it has to be sent twice.
    if (telnet && byte == '\xff') wire.push_back(byte);
  }
  return wire;
}

CallerScreen::CallerScreen(int rows) : terminal_(rows), rows_(rows) { terminal_.SetBoldBrightens(); }

// Bytes below 80h, escape sequences among them, pass unchanged; the others become the UTF-8 of
// their code page 437 glyph, so DBh arrives as the three bytes of U+2588.
void CallerScreen::Feed(const std::string& bytes) {
  std::string utf8;
  for (unsigned char byte : bytes) {
    if (byte < 0x80) {
      utf8.push_back(static_cast<char>(byte));
      continue;
    }
    char out[4];
    utf8.append(out, console::Cp437ToUtf8(byte, out));
  }
  terminal_.Feed(utf8);
}

// Returns "" when the screens match, else up to five cells in detail and, beyond five, the total.
// Rows of a taller terminal below the display are not compared.
std::string CallerScreen::Differences(const console::Display& display) {
  std::ostringstream out;
  int count = 0;
  for (int row = 0; row < std::min(rows_, console::kRows); ++row) {
    for (int column = 0; column < console::kColumns; ++column) {
      const console::Cell cell = display.At(row, column);
      const console::terminal::CellLook look = console::terminal::Look(display, cell);
      const VTermScreenCell shown = terminal_.CellAt(row, column);
      // A character without ink is compared as a space, and its foreground and blink are ignored
      // because nothing of them would show.
      const bool blank = console::terminal::InkFree(cell.character);
      const char32_t wanted = blank ? U' ' : console::kCp437ToUnicode[cell.character];
      // libvterm reports an erased cell as character 0, which looks the same as a space.
      const char32_t glyph = shown.chars[0] == 0 ? U' ' : shown.chars[0];
      // 16 colours; a background can only be one of the dark eight.
      const Rgb foreground = test_support::NearestVga(look.foreground);
      int background = 0;
      // Finds the colour's ANSI index and drops its brightness bit, so 12 becomes 4.
      for (int n = 0; n < 16; ++n)
        if (test_support::kVgaInAnsiOrder[n] == test_support::NearestVga(look.background)) background = n & 7;
      // A BBS terminal's own colours are light grey on black, and bold
      // brightens the grey too.
      const std::optional<Rgb> shownForeground =
          terminal_.ColourOf(shown.fg).value_or(test_support::kVgaInAnsiOrder[shown.attrs.bold ? 15 : 7]);
      const std::optional<Rgb> shownBackground = terminal_.ColourOf(shown.bg).value_or(test_support::kVgaInAnsiOrder[0]);
      std::string problem;
      if (glyph != wanted) problem += " glyph";
      if (!shownBackground || !(*shownBackground == test_support::kVgaInAnsiOrder[background])) problem += " background";
      if (!blank && (!shownForeground || !(*shownForeground == foreground))) problem += " foreground";
      if (!blank && static_cast<bool>(shown.attrs.blink) != look.blink) problem += " blink";
      if (problem.empty()) continue;
      if (++count <= 5)
        out << "cell " << row << "," << column << ":" << problem << " (character " << int(cell.character)
            << ", attribute " << int(cell.attribute) << ", shown U+" << std::hex << int(glyph) << std::dec << ")\n";
    }
  }
  if (count > 5) out << count << " cells differ\n";
  return out.str();
}

std::string WriteDropFile(const std::string& directory, DropForm form, int handle, long secondsLeft) {
  std::ostringstream text;
  std::string name;
  if (form == DropForm::DoorSys) {
    name = "DOOR.SYS";
    // The format goes by line position, so the lines that do not matter here still need a filler.
    for (int line = 1; line <= 52; ++line) {
      switch (line) {
        case 1: text << "COM1:"; break;
        case 2: text << "38400"; break;
        case 4: text << "1"; break;
        case 10: text << "Ada Quill"; break;
        case 18: text << secondsLeft; break;
        // Minutes are rounded up: 61 seconds give (61 + 59) / 60 = 2, and 60 give 1.
        case 19: text << (secondsLeft + 59) / 60; break;
        case 20: text << "GR"; break;
        case 36: text << "quill"; break;
        default: text << "0"; break;
      }
      text << "\r\n";
    }
  } else {
    name = "DOOR32.SYS";
    text << (form == DropForm::Door32Telnet ? 2 : 0) << "\r\n"
         << handle << "\r\n38400\r\nTest Board 1.0\r\n12\r\nAda Quill\r\nquill\r\n50\r\n"
         << (secondsLeft + 59) / 60 << "\r\n1\r\n1\r\n";
  }
  const std::string path = directory + "/" + name;
  std::ofstream(path, std::ios::binary) << text.str();
  return path;
}

BoardSession::BoardSession(const std::string& binary, DropForm form, const std::string& directory,
                           long secondsLeft, int callerRows)
    : telnet_(form == DropForm::Door32Telnet), screen_(callerRows) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return;
  callerFd_ = pair[0];
  // Without this the door would inherit the caller's end too, and its own connection would stay
  // open after the test hung up.
  fcntl(callerFd_, F_SETFD, FD_CLOEXEC);
  const int doorFd = pair[1];
  const std::string dropFile = WriteDropFile(directory, form, doorFd, secondsLeft);
  pid_ = fork();
  if (pid_ == 0) {
    setsid();  // no controlling terminal: only the board's connection
    if (chdir(directory.c_str()) != 0) _exit(126);
    // Without telnet the door talks through standard input and output; with telnet it keeps the
    // descriptor under the number written in the drop file.
    if (!telnet_) {
      dup2(doorFd, STDIN_FILENO);
      dup2(doorFd, STDOUT_FILENO);
      close(doorFd);
    }
    execl(binary.c_str(), binary.c_str(), "--door", dropFile.c_str(), static_cast<char*>(nullptr));
    // Reached only if execl failed. _exit skips the exit handlers and buffered output copied from
    // the test process.
    _exit(127);
  }
  // With the parent's copy closed, the door's exit closes the last one, and ReadSome sees the end
  // of the connection.
  close(doorFd);
}

BoardSession::~BoardSession() {
  // WaitForEnd sets `pid_` to -1 once it has reaped the child, so a number that may by then belong
  // to another process is not killed.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (callerFd_ >= 0) close(callerFd_);
}

void BoardSession::Send(const std::string& wire) {
  std::size_t at = 0;
  while (at < wire.size()) {
    // A send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed
    // connection into an error return instead of a SIGPIPE that would end the test process.
    const ssize_t sent = send(callerFd_, wire.data() + at, wire.size() - at, MSG_NOSIGNAL);
    if (sent <= 0) return;
    at += static_cast<std::size_t>(sent);
  }
}

// Reads during each gap, so that the door's output is drained while keys are typed. If the
// connection closes, the remaining keys are not sent.
void BoardSession::Type(const std::vector<std::string>& keys, std::chrono::milliseconds gap) {
  for (const std::string& key : keys) {
    Send(key);
    const auto next = std::chrono::steady_clock::now() + gap;
    while (std::chrono::steady_clock::now() < next) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - std::chrono::steady_clock::now());
      if (!ReadSome(static_cast<int>(std::max<long>(1, left.count())))) return;
    }
  }
}

// Returns false only once the connection has closed; a timeout with nothing read is true, so
// callers that care must check whether `wire_` grew.
bool BoardSession::ReadSome(int timeoutMs) {
  if (closed_) return false;
  pollfd fd{callerFd_, POLLIN, 0};
  if (poll(&fd, 1, timeoutMs) <= 0) return true;
  char bytes[65536];
  std::size_t most = sizeof bytes;
  if (bitsPerSecond_ > 0) {
    // The relay takes what the line has carried since it last looked.
    const auto now = std::chrono::steady_clock::now();
    // Ten bits per byte: at 38400 the budget grows by 3840 bytes a second, and the cap below holds
    // it to 384, a tenth of a second's worth. The first look has no earlier time to count from and
    // adds nothing.
    if (lastRelay_ != std::chrono::steady_clock::time_point{})
      budget_ += std::chrono::duration<double>(now - lastRelay_).count() * static_cast<double>(bitsPerSecond_) / 10;
    lastRelay_ = now;
    budget_ = std::min(budget_, static_cast<double>(bitsPerSecond_) / 100);  // a line stores nothing
    if (budget_ < 1) {
      // Data is already waiting, so the poll above would return at once; this short sleep keeps
      // callers from spinning until the budget grows.
      poll(nullptr, 0, 5);
      return true;
    }
    most = std::min(most, static_cast<std::size_t>(budget_));
  }
  const ssize_t got = recv(callerFd_, bytes, most, 0);
  if (got > 0) budget_ -= static_cast<double>(got);
  if (got <= 0) {
    closed_ = true;
    return false;
  }
  wire_.append(bytes, static_cast<std::size_t>(got));
  std::string data;
  for (ssize_t i = 0; i < got; ++i) {
    const unsigned char byte = static_cast<unsigned char>(bytes[i]);
    // The first FF of a pair is held back and the second goes through as data. The flag is a
    // member because a pair may be split between two reads.
    if (telnet_ && byte == 0xFF && !pendingIac_) {
      pendingIac_ = true;
      continue;
    }
    pendingIac_ = false;
    data.push_back(static_cast<char>(byte));
  }
  received_ += data;
  screen_.Feed(data);
  return true;
}

void BoardSession::ReadUntilQuiet(std::chrono::milliseconds quiet) {
  for (;;) {
    const std::size_t before = wire_.size();
    if (!ReadSome(static_cast<int>(quiet.count()))) return;
    if (wire_.size() == before) return;
  }
}

std::string BoardSession::WaitForScreen(const console::Display& display) {
  // The bound only turns a hang into a failure.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::string differences = screen_.Differences(display);
  while (!differences.empty() && std::chrono::steady_clock::now() < giveUp) {
    if (!ReadSome(50)) {
      differences = screen_.Differences(display);
      break;
    }
    differences = screen_.Differences(display);
  }
  return differences;
}

// Keeps reading so that the door cannot block on a full socket before it exits. The result is the
// raw waitpid status, to be taken apart with WIFEXITED and its relatives, or -1 if no child was
// reaped.
int BoardSession::WaitForEnd() {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (ReadSome(100) && std::chrono::steady_clock::now() < giveUp) {
  }
  int status = -1;
  if (pid_ > 0 && waitpid(pid_, &status, 0) == pid_) pid_ = -1;
  return status;
}

void BoardSession::HangUp() {
  // Closes only the sending direction: the door reads an end of input, while its last output can
  // still be received.
  shutdown(callerFd_, SHUT_WR);
}

}  // namespace door_test
