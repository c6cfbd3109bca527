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

#include <cstdio>
#include <cstdlib>
#include <map>

namespace hardening {
namespace {

using Clock = std::chrono::steady_clock;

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
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

PtyTerminal::~PtyTerminal() {
  if (pid_ > 0 && !ended_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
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
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options_.rows);
  size.ws_col = static_cast<unsigned short>(options_.columns);
  // The terminal's modes stay as openpty makes them: cooked, echoing, as a
  // shell leaves them, so a program that forgets to restore them shows.
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return false;
  slaveName_ = ttyname(slave_);
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  modesBefore_ = ModesNow();
  pid_ = fork();
  if (pid_ < 0) return false;
  if (pid_ == 0) {
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    dup2(slave_, 0);
    dup2(slave_, 1);
    dup2(slave_, 2);
    if (slave_ > 2) close(slave_);
    if (!options_.directory.empty() && chdir(options_.directory.c_str()) != 0) _exit(126);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int n = 1; n < NSIG; ++n) ::signal(n, SIG_DFL);
    const rlimit noCore{0, 0};  // the signals that dump core need not
    setrlimit(RLIMIT_CORE, &noCore);
    setenv("TERM", "xterm-256color", 1);
    setenv("COLORTERM", "truecolor", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    execl(options_.binary.c_str(), options_.binary.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return true;
}

std::string PtyTerminal::ModesNow() const { return Run("stty -g < '" + slaveName_ + "' 2>&1"); }

void PtyTerminal::Feed(const char* bytes, std::size_t count) {
  output_.append(bytes, count);
  vterm_input_write(vt_, bytes, count);
  // The colour queries: answered as a terminal with a theme answers them.
  if (options_.reportColours && !answered_ && output_.find("\x1b]4;0;?") != std::string::npos &&
      output_.find("\x1b]11;?") != std::string::npos) {
    answered_ = true;
    std::string replies = "\x1b]10;rgb:" + ThemeColour(16) + "\x07\x1b]11;rgb:" + ThemeColour(17) + "\x1b\\";
    for (int index = 0; index < 16; ++index)
      replies += "\x1b]4;" + std::to_string(index) + ";rgb:" + ThemeColour(index) + "\x1b\\";
    repliesSentAt_ = output_.size();
    Type(replies);
  }
}

void PtyTerminal::Pump(int ms) {
  const auto until = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0 || master_ < 0) return;
    if (!reading_) {
      poll(nullptr, 0, static_cast<int>(left));
      return;
    }
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(left)) <= 0) continue;
    char bytes[8192];
    const ssize_t got = read(master_, bytes, sizeof bytes);
    if (got <= 0) {
      poll(nullptr, 0, 5);
      continue;
    }
    Feed(bytes, static_cast<std::size_t>(got));
  }
}

bool PtyTerminal::WaitFor(const std::function<bool()>& done, int ms) {
  const auto until = Clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (Clock::now() > until) return false;
    Pump(10);
  }
  return true;
}

bool PtyTerminal::WaitForOutput(int ms) {
  return WaitFor([&] { return !output_.empty(); }, ms);
}

void PtyTerminal::Type(const std::string& bytes) {
  if (master_ >= 0) (void)!write(master_, bytes.data(), bytes.size());
}

void PtyTerminal::Signal(int signal) { kill(pid_, signal); }

void PtyTerminal::CloseMaster() {
  close(master_);
  master_ = -1;
}

bool PtyTerminal::Ended(int ms) {
  if (ended_) return true;
  const auto until = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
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
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG | WUNTRACED);
    if (done == pid_ && WIFSTOPPED(status)) return true;
    if (done == pid_) {
      ended_ = true;
      status_ = status;
      return false;
    }
    if (Clock::now() > until) return false;
    Pump(10);
  }
}

std::string PtyTerminal::StatusText() const {
  if (status_ < 0) return "still running";
  if (WIFSIGNALED(status_)) return "killed by signal " + std::to_string(WTERMSIG(status_));
  if (WIFEXITED(status_)) return "exit " + std::to_string(WEXITSTATUS(status_));
  return "status " + std::to_string(status_);
}

std::string PtyTerminal::Row(int row) const {
  std::string text;
  for (int column = 0; column < options_.columns; ++column) {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    AppendUtf8(text, cell.chars[0] == 0 ? ' ' : cell.chars[0]);
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

Rgb8 PtyTerminal::ForegroundAt(int row, int column) const {
  VTermScreenCell cell;
  vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
  VTermColor colour = cell.fg;
  vterm_screen_convert_color_to_rgb(screen_, &colour);
  return {colour.rgb.red, colour.rgb.green, colour.rgb.blue};
}

bool PtyTerminal::ColoursBack(std::string& why) const {
  // The last value the program set for each slot, from OSC 4;n, 10 and 11.
  std::map<int, std::string> last;
  for (std::size_t at = output_.find("\x1b]"); at != std::string::npos; at = output_.find("\x1b]", at + 2)) {
    const std::size_t end = output_.find_first_of("\x07\x1b", at + 2);
    if (end == std::string::npos) break;
    const std::string body = output_.substr(at + 2, end - at - 2);
    int slot = -1;
    std::string value;
    if (body.rfind("4;", 0) == 0) {
      const std::size_t semicolon = body.find(';', 2);
      if (semicolon == std::string::npos) continue;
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
    last[slot] = value;
  }
  for (const auto& [slot, value] : last) {
    if (value != "rgb:" + ThemeColour(slot)) {
      why = "colour " + std::to_string(slot) + " left at " + value;
      return false;
    }
  }
  return true;
}

}  // namespace hardening
