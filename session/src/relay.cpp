/*
 * Runs a program on a pseudo-terminal of its own and carries bytes between it and the client's
 * terminal until the program has ended and its last output is delivered, or the client is gone.
 * RunRelayed blocks the signals, forks, makes the client's terminal raw and puts it back
 * afterwards; in between, one poll loop does the work in a single thread. Signals arrive through a
 * descriptor in that same loop, so no handler interrupts it. The two byte buffers are globals, so
 * a process can run one relay at a time.
 */
#include "session/relay.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace session {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr int kClientIn = STDIN_FILENO;
constexpr int kClientOut = STDOUT_FILENO;
// How long an ended program's last screen may take to reach the client,
// and how long a program told to end may take before it is killed.
constexpr milliseconds kDrainTime{2000};
constexpr milliseconds kEndTime{3000};
constexpr milliseconds kHangUpEndTime{500};

// Blocked in the relay and set back to their defaults in the child. A signal added here without a
// case in TakeSignals falls to its default branch and ends the session.
constexpr int kRelayedSignals[] = {SIGCHLD, SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGWINCH, SIGPIPE};

// Bytes on their way from one terminal to the other.
template <std::size_t Size>
struct Passage {
  char data[Size];
  std::size_t start = 0, end = 0;
  bool Empty() const { return start == end; }
  // Counts only the space behind `end`; what Drain has freed at the front comes back when the
  // buffer runs empty. With 4096 bytes read and 1000 written, the room is still 0 until the other
  // 3096 are gone.
  std::size_t Room() const { return Size - end; }
  // Reads what `fd` has into the room left; read's result.
  ssize_t Fill(int fd) {
    if (Empty()) start = end = 0;
    const ssize_t got = read(fd, data + end, Room());
    if (got > 0) end += static_cast<std::size_t>(got);
    return got;
  }
  // Writes what it holds to `fd`; false on a failure other than "later".
  bool Drain(int fd) {
    while (!Empty()) {
      const ssize_t put = write(fd, data + start, end - start);
      // A full terminal is no failure: `start` already counts what went out, and the rest waits
      // for the next POLLOUT.
      if (put < 0) return errno == EAGAIN || errno == EINTR;
      start += static_cast<std::size_t>(put);
    }
    start = end = 0;
    return true;
  }
};

Passage<16384> gToClient;
Passage<4096> gToProgram;

// The program's terminal: a new pseudo-terminal whose other end we hold.
int OpenProgramTerminal(char* name, std::size_t size) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) return -1;
  if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, size) != 0) {
    const int failure = errno;
    close(master);
    errno = failure;
    return -1;
  }
  return master;
}

[[noreturn]] void StartProgram(const char* path, char* const* argv, char* const* envp, int directoryFd,
                               const char* terminalName, const termios* modes, const winsize* size,
                               const sigset_t& mask, pid_t parent) {
  // exec keeps ignored signals ignored and the mask as it is, so both are put right here;
  // otherwise the program would start with SIGTERM and SIGHUP blocked.
  for (int signal : kRelayedSignals) std::signal(signal, SIG_DFL);
  // There is no shell to return to: Ctrl-Z does nothing.
  std::signal(SIGTSTP, SIG_IGN);
  sigprocmask(SIG_SETMASK, &mask, nullptr);
  // A session killed outright takes its program with it.
  prctl(PR_SET_PDEATHSIG, SIGHUP);
  // If the relay ended before prctl took effect, no death signal will come; a changed parent id
  // shows that case.
  if (getppid() != parent) _exit(127);
  // A new session has no controlling terminal yet, which TIOCSCTTY needs. It also makes the
  // program's process id its group id, and EndProgram signals that group.
  setsid();
  const int terminal = open(terminalName, O_RDWR);
  if (terminal < 0) _exit(127);
  ioctl(terminal, TIOCSCTTY, 0);
  if (modes != nullptr) tcsetattr(terminal, TCSANOW, modes);
  if (size != nullptr) ioctl(terminal, TIOCSWINSZ, size);
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) dup2(terminal, fd);
  if (terminal > STDERR_FILENO) close(terminal);
  if (fchdir(directoryFd) != 0) _exit(127);
  umask(077);
  execve(path, argv, envp);
  const char* reason = std::strerror(errno);
  const char lead[] = "zintra-session: cannot start the program: ";
  (void)!write(STDERR_FILENO, lead, sizeof lead - 1);
  (void)!write(STDERR_FILENO, reason, std::strlen(reason));
  (void)!write(STDERR_FILENO, "\r\n", 2);
  _exit(127);
}

// poll's timeout; a limit of days is looked at again each hour.
int MillisecondsUntil(Clock::time_point deadline, Clock::time_point now) {
  if (deadline <= now) return 0;
  constexpr long long kLongestWait = 60LL * 60 * 1000;
  // The cast cuts fractions, so one is added to wake after the deadline and not just before it:
  // 0.4 ms left gives 0 + 1 = 1, where a timeout of 0 would make the loop spin. Two hours,
  // 7200001, is held to 3600000.
  const long long wait = std::chrono::duration_cast<milliseconds>(deadline - now).count() + 1;
  return static_cast<int>(wait < kLongestWait ? wait : kLongestWait);
}

class Relay {
 public:
  Relay(pid_t program, int master, int signals, RelayLimits limits)
      : program_(program), master_(master), signals_(signals), limits_(limits) {}

  RelayOutcome Run() {
    while (!Done()) Step();
    outcome_.end = end_;
    return outcome_;
  }

  bool clientGone() const { return clientGone_; }

 private:
  bool Done() const {
    // The loop does not end before the program is reaped, so waitStatus is filled in when Run
    // returns. After that, a process the program left behind may keep the terminal open, and then
    // drainDeadline_ ends the wait.
    if (!reaped_) return false;
    if (clientGone_) return true;
    if (programOutputEnded_ && gToClient.Empty()) return true;
    return Clock::now() >= drainDeadline_;
  }

  void Step() {
    const Clock::time_point now = Clock::now();
    pollfd fds[4] = {
        {kClientIn, 0, 0}, {kClientOut, 0, 0}, {master_, 0, 0}, {signals_, POLLIN, 0}};
    if (!clientGone_ && master_ >= 0 && gToProgram.Room() > 0) fds[0].events = POLLIN;
    if (!clientGone_ && !gToClient.Empty()) fds[1].events = POLLOUT;
    if (master_ >= 0 && !programOutputEnded_ && gToClient.Room() > 0) fds[2].events |= POLLIN;
    if (master_ >= 0 && !gToProgram.Empty()) fds[2].events |= POLLOUT;
    // poll reports POLLHUP and POLLERR even when no events are asked for; a negative descriptor
    // makes it skip the entry, so a full buffer does not turn this into a busy loop.
    if (fds[0].events == 0) fds[0].fd = -1;
    if (fds[1].events == 0) fds[1].fd = -1;
    if (fds[2].events == 0) fds[2].fd = -1;

    const int ready = poll(fds, 4, MillisecondsUntil(NextDeadline(now), now));
    if (ready < 0 && errno != EINTR) EndProgram(RelayEnd::Stopped, SIGTERM);
    if (ready > 0) {
      // Signals come first: after a hang-up ClientGone has set master_ to -1 and
      // programOutputEnded_ to true, so FromProgram does not read from a closed descriptor.
      if (fds[3].revents & POLLIN) TakeSignals();
      if (fds[0].revents) FromClient();
      if (fds[2].revents) FromProgram(fds[2].revents);
      if (fds[1].revents) ToClient();
    }
    KeepLimits(Clock::now());
  }

  Clock::time_point NextDeadline(Clock::time_point now) const {
    if (reaped_) return drainDeadline_;
    if (killed_) return now + seconds(1);  // only its end is awaited now
    if (ending_) return killDeadline_;
    const Clock::time_point idle = lastKey_ + seconds(limits_.idleSeconds);
    const Clock::time_point total = start_ + seconds(limits_.sessionSeconds);
    return idle < total ? idle : total;
  }

  void FromClient() {
    const ssize_t got = gToProgram.Fill(kClientIn);
    if (got > 0) {
      // Whatever bytes arrive count as a key, so a terminal's own replies also put off the idle
      // limit; the program's output does not.
      lastKey_ = Clock::now();
      gToProgram.Drain(master_);
    } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
      ClientGone();
    }
  }

  void FromProgram(short revents) {
    if (revents & POLLOUT) gToProgram.Drain(master_);
    if (!(revents & (POLLIN | POLLHUP | POLLERR)) || programOutputEnded_) return;
    const ssize_t got = gToClient.Fill(master_);
    if (got > 0) {
      if (!clientGone_) ToClient();
    } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
      programOutputEnded_ = true;  // EIO: every copy of the program's end is closed
    }
    if (clientGone_) gToClient.start = gToClient.end = 0;  // nobody to show it to
  }

  void ToClient() {
    if (!gToClient.Drain(kClientOut)) ClientGone();
  }

  void TakeSignals() {
    signalfd_siginfo info;
    while (read(signals_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
      switch (static_cast<int>(info.ssi_signo)) {
        case SIGCHLD: Reap(); break;
        case SIGHUP: ClientGone(); break;
        case SIGWINCH: PassSize(); break;
        case SIGPIPE: break;
        default: EndProgram(RelayEnd::Stopped, SIGTERM);
      }
    }
  }

  void Reap() {
    if (reaped_) return;
    int status = 0;
    // SIGCHLD also comes when the program is only stopped; waitpid then returns 0 and the relay
    // goes on.
    if (waitpid(program_, &status, WNOHANG) != program_) return;
    reaped_ = true;
    outcome_.waitStatus = status;
    drainDeadline_ = Clock::now() + kDrainTime;
  }

  void PassSize() {
    winsize size{};
    if (ioctl(kClientIn, TIOCGWINSZ, &size) == 0) ioctl(master_, TIOCSWINSZ, &size);
  }

  // The client's terminal is gone: the program's is hung up too, so the
  // program ends as it does when its own terminal goes.
  void ClientGone() {
    if (clientGone_) return;
    clientGone_ = true;
    gToClient.start = gToClient.end = 0;
    // Closing this end hangs up the program's terminal. RunRelayed asks clientGone() so as not to
    // close the same number twice.
    close(master_);
    master_ = -1;
    programOutputEnded_ = true;
    EndProgram(RelayEnd::HungUp, SIGHUP, kHangUpEndTime);
  }

  void EndProgram(RelayEnd why, int signal, milliseconds patience = kEndTime) {
    // The first reason stays: a client that hangs up after the idle limit struck still leaves
    // Idle. Once the program is reaped nothing is signalled, since its number may by then belong
    // to another process.
    if (end_ == RelayEnd::ProgramEnded) end_ = why;
    if (reaped_ || ending_) return;
    ending_ = true;
    // The group takes in the program's children; the second kill reaches the program if it has not
    // called setsid yet and the group does not exist.
    kill(-program_, signal);
    kill(program_, signal);
    killDeadline_ = Clock::now() + patience;
  }

  void KeepLimits(Clock::time_point now) {
    if (reaped_) return;
    if (ending_) {
      if (now >= killDeadline_ && !killed_) {
        kill(-program_, SIGKILL);
        kill(program_, SIGKILL);
        killed_ = true;
      }
      return;
    }
    // With limits of 300 and 7200 seconds, a last key at 7000 would put the idle limit at 7300,
    // but the session limit strikes at 7200. When both have passed, TimeUp is the reason given.
    if (now >= start_ + seconds(limits_.sessionSeconds)) EndProgram(RelayEnd::TimeUp, SIGTERM);
    else if (now >= lastKey_ + seconds(limits_.idleSeconds)) EndProgram(RelayEnd::Idle, SIGTERM);
  }

  pid_t program_;
  int master_;
  int signals_;
  RelayLimits limits_;
  RelayOutcome outcome_;
  RelayEnd end_ = RelayEnd::ProgramEnded;
  Clock::time_point start_ = Clock::now();
  // Takes its value from start_, so it must be declared after it: members are initialised in the
  // order of declaration.
  Clock::time_point lastKey_ = start_;
  Clock::time_point killDeadline_{};
  Clock::time_point drainDeadline_{};
  bool reaped_ = false;
  bool programOutputEnded_ = false;
  bool clientGone_ = false;
  bool ending_ = false;
  bool killed_ = false;
};

}  // namespace

RelayOutcome RunRelayed(const char* path, char* const* argv, char* const* envp, int directoryFd, RelayLimits limits) {
  RelayOutcome failed;
  sigset_t relayed, found;
  sigemptyset(&relayed);
  for (int signal : kRelayedSignals) sigaddset(&relayed, signal);
  // Blocked before the fork, so the SIGCHLD of a program that ends at once waits for the signalfd
  // and is not lost.
  sigprocmask(SIG_BLOCK, &relayed, &found);
  const int signals = signalfd(-1, &relayed, SFD_CLOEXEC | SFD_NONBLOCK);

  termios modes{};
  const bool haveModes = tcgetattr(kClientIn, &modes) == 0;
  winsize size{};
  const bool haveSize = ioctl(kClientIn, TIOCGWINSZ, &size) == 0;
  char terminalName[64];
  const int master = signals < 0 ? -1 : OpenProgramTerminal(terminalName, sizeof terminalName);
  const pid_t parent = getpid();
  const pid_t program = master < 0 ? -1 : fork();
  if (program == 0)
    StartProgram(path, argv, envp, directoryFd, terminalName, haveModes ? &modes : nullptr,
                 haveSize ? &size : nullptr, found, parent);
  if (program < 0) {
    failed.errnoValue = errno;
    if (master >= 0) close(master);
    if (signals >= 0) close(signals);
    sigprocmask(SIG_SETMASK, &found, nullptr);
    return failed;
  }

  // The client's terminal passes every byte as it is; the program's own
  // terminal does what the program asks of it.
  if (haveModes) {
    termios raw = modes;
    cfmakeraw(&raw);
    tcsetattr(kClientIn, TCSANOW, &raw);
  }
  // Neither side may hold the relay: a program that reads no keys while its
  // output waits must still have that output read.
  const int flags = fcntl(kClientIn, F_GETFL);
  fcntl(kClientIn, F_SETFL, flags | O_NONBLOCK);
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

  Relay relay(program, master, signals, limits);
  const RelayOutcome outcome = relay.Run();

  if (!relay.clientGone()) {
    // O_NONBLOCK belongs to the open file description, not to this descriptor alone, so it would
    // outlast the relay for whoever shares the terminal.
    fcntl(kClientIn, F_SETFL, flags);
    if (haveModes) tcsetattr(kClientIn, TCSANOW, &modes);
  }
  if (!relay.clientGone()) close(master);
  close(signals);
  sigprocmask(SIG_SETMASK, &found, nullptr);
  return outcome;
}

}  // namespace session
