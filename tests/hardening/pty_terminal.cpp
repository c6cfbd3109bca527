/*
 * Runs a program on a pseudo-terminal and plays the terminal in front of it. Start forks a small
 * shell, which forks the program as its foreground job, while the test keeps the master end. Pump
 * reads that end and gives the bytes to Feed, which stores them raw in output_ and passes them to
 * libvterm, whose screen the row and colour readers look at. Output is taken in only while Pump
 * runs, so the waiting methods pump between checks. Ended collects the shell's status, which
 * stands for the program's, and after that Signal sends nothing.
 */
#include "pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "tools/proc/proc_files.h"
#include "tools/proc/pseudo_terminal.h"

namespace hardening {
namespace {

using Clock = std::chrono::steady_clock;

// In the small shell: a hangup is handed on to the job, as shells do.
volatile pid_t gJob = 0;
void HandOnHangup(int) {
  // A negative number signals the whole process group, whose id is the program's pid. While gJob
  // is 0 nothing is sent, as kill with 0 would hit the shell's own group.
  if (gJob > 0) kill(-gJob, SIGHUP);
}

std::string Run(const std::string& command) {
  std::string out;
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

void AppendUtf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // Six bits go into each continuation byte and the rest into the first. U+2588 gives 0xE0 | 2,
    // 0x80 | 0x16 and 0x80 | 0x08, that is E2 96 88.
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

// Slots 0-15 are the palette, 16 the text and 17 the background. Every slot gets its own colour,
// so one put back into the wrong slot shows up; slot 1 is 1a01/e889/8321. Up to slot 17 each
// component stays within four hex digits.
std::string PtyTerminal::ThemeColour(int slot) {
  char colour[16];
  std::snprintf(colour, sizeof colour, "%04x/%04x/%04x", 0x1000 + slot * 0x0a01, 0xf000 - slot * 0x0777,
                0x8000 + slot * 0x0321);
  return colour;
}

PtyTerminal::PtyTerminal(Options options) : options_(std::move(options)) {
  vt_ = vterm_new(options_.rows, options_.columns);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  callbacks_.settermprop = &PtyTerminal::SetTermProp;
  // libvterm keeps both pointers, so this object must stay at its address for as long as vt_
  // lives.
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
  // Without this libvterm's screen layer has no alternate buffer to switch to.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
  VTermState* state = vterm_obtain_state(vt_);
  // Saved before any output arrives, because OSC 104 has to bring back these values later.
  for (int n = 0; n < 16; ++n) vterm_state_get_palette_color(state, n, &defaultPalette_[n]);
  fallbacks_.osc = &PtyTerminal::Osc;
  vterm_screen_set_unrecognised_fallbacks(screen_, &fallbacks_, this);
}

// The length parameter is unsigned, so one that wrapped below zero arrives as a huge number and
// fails this bound.
constexpr std::size_t kLongestOsc = 4096;

int PtyTerminal::Osc(const char* command, std::size_t length, void* user) {
  // libvterm 0.1.4 can report a string that overran its buffer with a
  // length that wrapped below zero: such a string is nothing we sent.
  if (length > kLongestOsc) return 0;
  auto* self = static_cast<PtyTerminal*>(user);
  VTermState* state = vterm_obtain_state(self->vt_);
  const std::string body(command, length);
  // OSC 104 without numbers resets all 16 entries; with numbers, only the ones listed.
  if (body == "104") {
    for (int n = 0; n < 16; ++n) vterm_state_set_palette_color(state, n, &self->defaultPalette_[n]);
    return 1;
  }
  if (body.rfind("104;", 0) == 0) {
    std::size_t at = 4;
    while (at < body.size()) {
      // atoi stops at the semicolon, so "104;1;5" reads 1 at offset 4 and then 5 at offset 6.
      const int n = std::atoi(body.c_str() + at);
      if (n >= 0 && n < 16) vterm_state_set_palette_color(state, n, &self->defaultPalette_[n]);
      const std::size_t next = body.find(';', at);
      if (next == std::string::npos) break;
      at = next + 1;
    }
    return 1;
  }
  // Returning 0 tells libvterm that the sequence was not handled here.
  if (body.rfind("4;", 0) != 0) return 0;
  // Pairs of index;colour, the colour rgb:R/G/B with 1-4 hex digits each.
  std::size_t at = 2;
  // For "4;1;rgb:2a/00/00;2;?" the first round sets entry 1 and the second skips the query for
  // entry 2.
  while (at < body.size()) {
    const std::size_t semicolon = body.find(';', at);
    if (semicolon == std::string::npos) break;
    const int n = std::atoi(body.substr(at, semicolon - at).c_str());
    std::size_t end = body.find(';', semicolon + 1);
    if (end == std::string::npos) end = body.size();
    const std::string value = body.substr(semicolon + 1, end - semicolon - 1);
    // Moved on before the checks below, since their continue would otherwise read the same pair
    // for ever.
    at = end + 1;
    if (value.rfind("rgb:", 0) != 0 || n < 0 || n >= 16) continue;  // a query, or beyond what we track
    int component[3] = {0, 0, 0};
    std::size_t from = 4;
    bool good = true;
    for (int c = 0; c < 3 && good; ++c) {
      std::size_t to = value.find('/', from);
      if (to == std::string::npos) to = value.size();
      const std::string digits = value.substr(from, to - from);
      if (digits.empty() || digits.size() > 4) good = false;
      else {
        const long full = std::strtol(digits.c_str(), nullptr, 16);
        // The largest number that many digits can hold, so every width scales to 0-255; adding
        // half of it rounds to the nearest. "2a" gives (42 * 255 + 127) / 255 = 42, "ffff" gives
        // 255 and "1a01" gives 26.
        const long top = (1L << (4 * digits.size())) - 1;
        component[c] = static_cast<int>((full * 255 + top / 2) / top);
      }
      from = to + 1;
    }
    if (!good) continue;
    VTermColor colour;
    vterm_color_rgb(&colour, static_cast<uint8_t>(component[0]), static_cast<uint8_t>(component[1]),
                    static_cast<uint8_t>(component[2]));
    // Cells that name a palette entry take on the new colour without being redrawn, because they
    // are converted to RGB only when read.
    vterm_state_set_palette_color(state, n, &colour);
  }
  return 1;
}

PtyTerminal::~PtyTerminal() {
  // The program is killed on its own because killing the shell would not take it along. The wait
  // then collects the shell so that no zombie stays behind. pid_ is not positive when the shell
  // never reported one.
  if (shellPid_ > 0 && !ended_) {
    if (pid_ > 0) kill(pid_, SIGKILL);
    kill(shellPid_, SIGKILL);
    waitpid(shellPid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
  vterm_free(vt_);
}

int PtyTerminal::SetTermProp(VTermProp prop, VTermValue* value, void* user) {
  auto* self = static_cast<PtyTerminal*>(user);
  if (prop == VTERM_PROP_ALTSCREEN) self->alternateScreen_ = value->boolean;
  if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = value->boolean;
  return 1;
}

bool PtyTerminal::Start() {
  // The terminal's modes stay as openpty makes them: cooked, echoing, as a
  // shell leaves them, so a program that forgets to restore them shows.
  const proc::PseudoTerminal terminal = proc::OpenPseudoTerminal(options_.rows, options_.columns);
  if (!terminal) return false;
  master_ = terminal.master;
  // The test keeps this end open for its whole life, so the modes and the input queue can still be
  // asked for after the program has ended.
  slave_ = terminal.slave;
  slaveName_ = ttyname(slave_);
  // Keeps the master out of the commands that Run starts.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  // Must come before the fork, while nothing has touched the terminal; later comparisons rest on
  // it.
  modesBefore_ = ModesNow();
  // These bytes wait in the terminal's input queue until the program reads them.
  Type(options_.typedBeforeStart);
  int pipeEnds[2] = {-1, -1};
  if (options_.outputToClosedPipe && pipe(pipeEnds) != 0) return false;
  // Brings the program's pid back from the shell, since the program is the test's grandchild and
  // fork here returns only the shell's.
  int pidPipe[2];
  if (pipe(pidPipe) != 0) return false;
  // A small shell: the session's leader, with the program as its
  // foreground job in a process group of its own, as a login shell runs
  // it; so the program may stop itself (an orphaned job could not). The
  // shell hands on the program's end as its own.
  shellPid_ = fork();
  if (shellPid_ < 0) return false;
  if (shellPid_ == 0) {
    // Only a session leader without a controlling terminal can take one, so this has to precede
    // TIOCSCTTY.
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    ::signal(SIGHUP, HandOnHangup);
    ::signal(SIGTTOU, SIG_IGN);
    const pid_t program = fork();
    if (program == 0) {
      close(master_);
      close(pidPipe[0]);
      close(pidPipe[1]);
      // Parent and child both make these two calls, so the group exists and is in the foreground
      // whichever runs first. The child still has SIGTTOU ignored from the shell; otherwise
      // tcsetpgrp from a background group would stop it.
      setpgid(0, 0);
      tcsetpgrp(slave_, getpid());
      RunProgram(pipeEnds);
    }
    setpgid(program, program);
    tcsetpgrp(slave_, program);
    gJob = program;
    // Only the program may hold what the test watches: the terminal's
    // other end and the pipe's reading end.
    close(master_);
    close(pidPipe[0]);
    if (options_.outputToClosedPipe) {
      close(pipeEnds[0]);
      close(pipeEnds[1]);
    }
    (void)!write(pidPipe[1], &program, sizeof program);
    int status = 0;
    for (;;) {
      // Without WUNTRACED a stop is not reported, so the shell goes on waiting while the program
      // is suspended.
      const pid_t done = waitpid(program, &status, 0);
      if (done == program && (WIFEXITED(status) || WIFSIGNALED(status))) break;
      if (done < 0 && errno != EINTR) break;
    }
    if (WIFSIGNALED(status)) {
      ::signal(WTERMSIG(status), SIG_DFL);
      // The shell now dies by the program's own signal. That takes the default action and an
      // unblocked signal; with its own handler still set, a SIGHUP would only be handed on again.
      sigset_t only;
      sigemptyset(&only);
      sigaddset(&only, WTERMSIG(status));
      sigprocmask(SIG_UNBLOCK, &only, nullptr);
      kill(getpid(), WTERMSIG(status));
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 125);
  }
  // The test's own writing end has to go first, or the read below would never see end of file if
  // the shell died before writing.
  close(pidPipe[1]);
  if (read(pidPipe[0], &pid_, sizeof pid_) != sizeof pid_) pid_ = -1;
  close(pidPipe[0]);
  // The test's copies count too: as long as it held the reading end, the program's writes would
  // not fail.
  if (options_.outputToClosedPipe) {
    close(pipeEnds[0]);
    close(pipeEnds[1]);
  }
  return true;
}

// Runs in the forked child and must never return into the test's code. It ends in exec, or in
// _exit with 126 for a directory it could not enter and 127 for a program it could not start.
[[noreturn]] void PtyTerminal::RunProgram(const int* pipeEnds) {
  dup2(slave_, 0);
  dup2(slave_, 1);
  dup2(slave_, 2);
  // When the slave is itself 0, 1 or 2, closing it would take away a standard stream.
  if (slave_ > 2) close(slave_);
  // An empty path leaves the stream on the terminal and "-" closes it. A file that cannot be
  // opened also leaves the stream on the terminal.
  auto redirect = [](const std::string& path, int fd, int flags) {
    if (path.empty()) return;
    if (path == "-") {
      close(fd);
      return;
    }
    const int opened = open(path.c_str(), flags, 0644);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  };
  redirect(options_.standardInput, 0, O_RDONLY);
  redirect(options_.standardOutput, 1, O_WRONLY | O_CREAT | O_TRUNC);
  if (options_.outputToClosedPipe) {
    close(pipeEnds[0]);  // no reader: a write gets EPIPE and SIGPIPE
    dup2(pipeEnds[1], 1);
    close(pipeEnds[1]);
  }
  if (!options_.directory.empty() && chdir(options_.directory.c_str()) != 0) _exit(126);
  sigset_t none;
  sigemptyset(&none);
  // The signal mask and ignored signals survive exec, so both are cleared here, among them the
  // SIGTTOU the shell ignores. The ignores the options ask for must follow the loop, which would
  // undo them.
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int n = 1; n < NSIG; ++n) ::signal(n, SIG_DFL);
  if (options_.ignoreHangup) ::signal(SIGHUP, SIG_IGN);
  if (options_.ignoreSuspend) ::signal(SIGTSTP, SIG_IGN);
  const rlimit noCore{0, 0};  // the signals that dump core need not
  setrlimit(RLIMIT_CORE, &noCore);
  setenv("TERM", "xterm-256color", 1);
  setenv("COLORTERM", "truecolor", 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  // Only the standard streams, whatever the test's process had open (a
  // limit on descriptors then means the same on every run).
  close_range(3, ~0U, 0);
  // Last, so that nothing here runs short under them.
  for (const Options::Limit& limit : options_.limits) {
    // Soft and hard limit are set alike, so an unprivileged program cannot raise its own again.
    const rlimit value{limit.value, limit.value};
    setrlimit(static_cast<__rlimit_resource>(limit.resource), &value);
  }
  execl(options_.binary.c_str(), options_.binary.c_str(), static_cast<char*>(nullptr));
  _exit(127);
}

void PtyTerminal::Resize(int columns, int rows) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  // The kernel tells the foreground job with SIGWINCH. libvterm has to be given the same size, or
  // it would lay out the new output on the old grid.
  ioctl(master_, TIOCSWINSZ, &size);
  vterm_set_size(vt_, rows, columns);
}

long PtyTerminal::ResidentKiB() const { return static_cast<long>(proc::Field(pid_, "status", "VmRSS")); }

std::string PtyTerminal::Screen() const {
  int rows = 0, columns = 0;
  vterm_get_size(vt_, &rows, &columns);
  std::string text;
  for (int row = 0; row < rows; ++row) text += Row(row) + "\n";
  return text;
}

// stty opens the terminal by name and prints all its modes as one comparable line. With 2>&1 a
// failure gives the error text instead of an empty string.
std::string PtyTerminal::ModesNow() const { return Run("stty -g < '" + slaveName_ + "' 2>&1"); }

void PtyTerminal::Feed(const char* bytes, std::size_t count) {
  output_.append(bytes, count);
  // libvterm takes a character split across two writes for two broken
  // ones: a read's incomplete last character waits for the next read.
  pending_.append(bytes, count);
  std::size_t whole = pending_.size();
  // Looks back for the first byte of the last character. With E2 96 at the end, 96 is passed over
  // and E2 announces three bytes where only two are here, so both wait. Once 88 has arrived the
  // length fits and all is written.
  for (std::size_t back = 1; back <= 3 && back <= pending_.size(); ++back) {
    const unsigned char byte = static_cast<unsigned char>(pending_[pending_.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    if (length > back) whole = pending_.size() - back;
    break;
  }
  vterm_input_write(vt_, pending_.data(), whole);
  pending_.erase(0, whole);
  // The colour queries: answered as a terminal with a theme answers them.
  if (options_.reportColours && !answered_ && output_.find("\x1b]4;0;?") != std::string::npos &&
      output_.find("\x1b]11;?") != std::string::npos) {
    // Sent once only, after both queries have been seen. The search runs over all of output_, so a
    // query split between two reads is still found.
    answered_ = true;
    // The text colour's reply ends in BEL and the others in ESC backslash, so the program meets
    // both endings.
    std::string replies = "\x1b]10;rgb:" + ThemeColour(16) + "\x07\x1b]11;rgb:" + ThemeColour(17) + "\x1b\\";
    for (int index = 0; index < 16; ++index)
      replies += "\x1b]4;" + std::to_string(index) + ";rgb:" + ThemeColour(index) + "\x1b\\";
    // Marks how much output had been read when the replies went out; FormOpeningFade searches from
    // here.
    repliesSentAt_ = output_.size();
    Type(replies);
  }
}

void PtyTerminal::Pump(int ms) {
  const auto until = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0 || master_ < 0) return;
    // With reading off the time is only slept away. Output then piles up in the terminal until the
    // program's writes block.
    if (!reading_) {
      poll(nullptr, 0, static_cast<int>(left));
      return;
    }
    pollfd fd{master_, POLLIN, 0};
    // A timeout or an interrupted poll goes back to the top, where the time left is worked out
    // afresh.
    if (poll(&fd, 1, static_cast<int>(left)) <= 0) continue;
    char bytes[8192];
    const ssize_t got = read(master_, bytes, sizeof bytes);
    if (got <= 0) {
      // A failing read can leave poll returning at once, so this short sleep keeps the loop from
      // spinning until the time is up.
      poll(nullptr, 0, 5);
      continue;
    }
    Feed(bytes, static_cast<std::size_t>(got));
  }
}

bool PtyTerminal::WaitFor(const std::function<bool()>& done, int ms) {
  const auto until = Clock::now() + std::chrono::milliseconds(ms);
  // The condition is tested before the clock, so one that already holds returns true without
  // reading any output.
  while (!done()) {
    if (Clock::now() > until) return false;
    Pump(10);
  }
  return true;
}

bool PtyTerminal::WaitForOutput(int ms) {
  return WaitFor([&] { return !output_.empty(); }, ms);
}

bool PtyTerminal::WaitingToWrite() const {
  // The call (7: poll) and its arguments: the descriptors, then their count.
  const std::vector<std::string> call = proc::Words(pid_, "syscall");
  // For a process that is not blocked, Linux shows the single word "running" there, hence the
  // check on the number of words.
  return call.size() >= 3 && call[0] == "7";
}

int PtyTerminal::KeysWaiting() const {
  int waiting = 0;
  // Asked of the slave end, whose queue holds what was typed and not yet read; -1 means the call
  // failed.
  return ioctl(slave_, FIONREAD, &waiting) == 0 ? waiting : -1;
}

long PtyTerminal::WrittenBytes() const { return static_cast<long>(proc::Field(pid_, "io", "wchar")); }

void PtyTerminal::Type(const std::string& bytes) {
  if (master_ >= 0) (void)!write(master_, bytes.data(), bytes.size());
}

void PtyTerminal::Signal(int signal) {
  if (!ended_) kill(pid_, signal);  // once ended, its number may be another's
}

void PtyTerminal::CloseMaster() {
  // Closing the master hangs up the terminal. The session's leader, the small shell, gets SIGHUP
  // and hands it on to the program's group.
  close(master_);
  // From here on Pump returns at once and Type writes nothing.
  master_ = -1;
}

bool PtyTerminal::Ended(int ms) {
  // The shell can be waited for only once, so later calls answer from the stored result.
  if (ended_) return true;
  const auto until = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    int status = 0;
    // WNOHANG lets the loop go on pumping; a program blocked on a full terminal could otherwise
    // never finish. Ended(0) is a quick check.
    const pid_t done = waitpid(shellPid_, &status, WNOHANG);
    if (done == shellPid_) {
      ended_ = true;
      status_ = status;
      Pump(20);  // what it wrote last
      return true;
    }
    if (Clock::now() > until) return false;
    Pump(10);
  }
}

bool PtyTerminal::WaitStopped(int ms) {
  const auto until = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    // 'T' is the letter Linux gives a process stopped by a signal. An end is checked for too, so a
    // program that died does not use up the whole wait.
    if (State() == 'T') return true;
    if (Clock::now() > until || Ended(0)) return false;
    Pump(10);
  }
}

char PtyTerminal::State() const {
  const std::string state = proc::StatField(pid_, 3);
  return state.empty() ? '?' : state[0];
}

std::string PtyTerminal::StatusText() const {
  if (status_ < 0) return "still running";
  if (WIFSIGNALED(status_)) return "killed by signal " + std::to_string(WTERMSIG(status_));
  if (WIFEXITED(status_)) return "exit " + std::to_string(WEXITSTATUS(status_));
  return "status " + std::to_string(status_);
}

std::string PtyTerminal::Row(int row) const {
  std::string text;
  int rows = 0, columns = 0;
  vterm_get_size(vt_, &rows, &columns);
  for (int column = 0; column < columns; ++column) {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    // An empty cell holds 0 and becomes a space. Trailing spaces are then dropped, so a blank row
    // is "", which FormClosingFade relies on.
    AppendUtf8(text, cell.chars[0] == 0 ? ' ' : cell.chars[0]);
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

Rgb8 PtyTerminal::ForegroundAt(int row, int column) const {
  VTermScreenCell cell;
  vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
  // The cell may hold only a palette index, so a copy is converted with the palette as it is now;
  // this is how a palette fade becomes visible to the tests.
  VTermColor colour = cell.fg;
  vterm_screen_convert_color_to_rgb(screen_, &colour);
  return {colour.rgb.red, colour.rgb.green, colour.rgb.blue};
}

// Writes each cell as code/background, plus /foreground and /blink where there is ink. A grey A on
// black is "41/000000/aaaaaa" and a blank "20/000000". Blanks leave the foreground out because it
// cannot be seen, so two rows that look the same compare equal.
std::string PtyTerminal::LookRow(int row) const {
  int rows = 0, columns = 0;
  vterm_get_size(vt_, &rows, &columns);
  std::string look;
  char part[64];
  for (int column = 0; column < columns; ++column) {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    VTermColor foreground = cell.fg, background = cell.bg;
    vterm_screen_convert_color_to_rgb(screen_, &foreground);
    vterm_screen_convert_color_to_rgb(screen_, &background);
    const bool ink = cell.chars[0] != 0 && cell.chars[0] != ' ';
    std::snprintf(part, sizeof part, "%X/%02x%02x%02x", ink ? cell.chars[0] : ' ', background.rgb.red,
                  background.rgb.green, background.rgb.blue);
    look += part;
    if (ink) {
      std::snprintf(part, sizeof part, "/%02x%02x%02x%s", foreground.rgb.red, foreground.rgb.green,
                    foreground.rgb.blue, cell.attrs.blink ? "/blink" : "");
      look += part;
    }
    look += ' ';
  }
  return look;
}

bool PtyTerminal::ColoursBack(std::string& why) const {
  // The last value the program set for each slot, from OSC 4;n, 10 and 11.
  std::map<int, std::string> last;
  for (std::size_t at = output_.find("\x1b]"); at != std::string::npos; at = output_.find("\x1b]", at + 2)) {
    // A sequence ends in BEL or in ESC backslash, so the first BEL or ESC closes the body.
    const std::size_t end = output_.find_first_of("\x07\x1b", at + 2);
    if (end == std::string::npos) break;
    const std::string body = output_.substr(at + 2, end - at - 2);
    int slot = -1;
    std::string value;
    if (body.rfind("4;", 0) == 0) {
      const std::size_t semicolon = body.find(';', 2);
      if (semicolon == std::string::npos) continue;
      // "4;3;rgb:..." gives slot 3, with all that follows the second semicolon as its value.
      slot = std::atoi(body.substr(2, semicolon - 2).c_str());
      value = body.substr(semicolon + 1);
    } else if (body.rfind("10;", 0) == 0) {
      slot = 16;
      value = body.substr(3);
    } else if (body.rfind("11;", 0) == 0) {
      slot = 17;
      value = body.substr(3);
    } else {
      continue;
    }
    if (value == "?") continue;  // a query
    // A later set replaces an earlier one, so the steps of a fade do not matter, only where each
    // slot ended.
    last[slot] = value;
  }
  for (const auto& [slot, value] : last) {
    // Compared as text, so the program must send a colour back in the same four-digit form it was
    // told. A slot the program never set is not in the map and counts as untouched.
    if (value != "rgb:" + ThemeColour(slot)) {
      why = "colour " + std::to_string(slot) + " left at " + value;
      return false;
    }
  }
  return true;
}

}  // namespace hardening
