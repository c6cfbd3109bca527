// A small board inside the test suite: it writes a drop file, hands a
// door program the caller's connection (a socket pair: an inherited
// telnet socket, or the door's standard input and output), and plays the
// caller, whose terminal decodes the stream as a BBS terminal does (code
// page 437 into libvterm) so the screen can be compared cell by cell.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "console/cell.h"
#include "vterm_terminal.h"

namespace door_test {

enum class DropForm { Door32Telnet, Door32Local, DoorSys };

// What a BBS terminal sends for DOS key bytes (0 and a scan code for the
// arrows and PgUp/PgDn as CTerm sends them; Enter as `enter`, CR LF by
// default; FFh doubled on a telnet link).
std::string WireKeys(const std::string& dosKeys, bool telnet, const std::string& enter = "\r\n");

// The caller's terminal: a libvterm screen fed the door's bytes as a BBS
// terminal shows them (each byte a code page 437 glyph or a control;
// bold brightens the foreground).
class CallerScreen {
 public:
  explicit CallerScreen(int rows = console::kRows);
  int rows() const { return rows_; }
  void Feed(const std::string& bytes);
  test_support::VtermTerminal& terminal() { return terminal_; }
  // The cells that differ from `display` shown in 16 colours (a bright
  // background in its dark half), described; empty when none does. Rows
  // the terminal lacks are not looked at.
  std::string Differences(const console::Display& display);

 private:
  test_support::VtermTerminal terminal_;
  int rows_;
};

class BoardSession {
 public:
  // Starts `binary --door <drop file>` in `directory` with `minutesLeft`.
  // The caller's terminal has `callerRows` rows.
  BoardSession(const std::string& binary, DropForm form, const std::string& directory, long secondsLeft = 1800,
               int callerRows = console::kRows);
  ~BoardSession();
  BoardSession(const BoardSession&) = delete;
  BoardSession& operator=(const BoardSession&) = delete;

  void Send(const std::string& wire);
  // Each of `keys` (on the wire) after the one before, `gap` apart, as a
  // held key repeats; the relay goes on taking the door's bytes meanwhile.
  void Type(const std::vector<std::string>& keys, std::chrono::milliseconds gap);
  // Reads what the door sends until the caller's screen shows `display`
  // (or the door ended, or a generous bound passed); then the differences
  // left, empty when none.
  std::string WaitForScreen(const console::Display& display);
  // Reads until the door closes its end (it has ended); its wait status.
  int WaitForEnd();
  void HangUp();  // the caller drops the line
  // A relay at `bitsPerSecond` (10 bits a byte) between the door and the
  // caller: the door's bytes are taken off its socket no faster.
  void Throttle(long bitsPerSecond) { bitsPerSecond_ = bitsPerSecond; }
  bool telnet() const { return telnet_; }

  CallerScreen& screen() { return screen_; }
  // Everything the door sent, as data bytes (a telnet FFh FFh as one FFh).
  const std::string& received() const { return received_; }
  // What came off the wire, telnet doubling included.
  const std::string& wire() const { return wire_; }
  // Reads for `quiet` with nothing arriving, or until the door ends.
  void ReadUntilQuiet(std::chrono::milliseconds quiet);

 private:
  bool ReadSome(int timeoutMs);  // false once the door's end is closed
  bool telnet_;
  int callerFd_ = -1;
  pid_t pid_ = -1;
  bool closed_ = false;
  bool pendingIac_ = false;
  long bitsPerSecond_ = 0;  // 0: as fast as it comes
  double budget_ = 0;       // bytes the relay may take now
  std::chrono::steady_clock::time_point lastRelay_{};
  std::string received_, wire_;
  CallerScreen screen_;
};

std::string WriteDropFile(const std::string& directory, DropForm form, int handle, long secondsLeft);

}  // namespace door_test
