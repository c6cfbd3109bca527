#include "signal_relay.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "terminal_setup.h"
#include "tty_output.h"

namespace console::terminal {
namespace {

// Noted for the main line: the job-control and resize signals, Ctrl-C sent
// by kill, and every signal whose default action ends the process and that
// comes from outside. The faults a program causes itself (and SIGABRT,
// SIGSYS, SIGTRAP) cannot wait for the main line: they restore at once.
constexpr int kNoted[] = {SIGWINCH, SIGTSTP, SIGCONT, SIGINT,  SIGTERM,  SIGHUP,  SIGQUIT,
                          SIGPIPE,  SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM,
                          SIGPROF};
constexpr int kFatal[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
constexpr int kSignalSlots = 65;

int gPipeWrite = -1;
struct sigaction gFound[kSignalSlots];

void Note(int signal) {
  const int savedErrno = errno;
  // Output waiting for a terminal that reads nothing must not hold the end.
  if (SignalRelay::Ends(signal)) BeginWayOut();
  const unsigned char byte = static_cast<unsigned char>(signal);
  if (gPipeWrite >= 0) (void)!write(gPipeWrite, &byte, 1);  // a full pipe already has a note
  errno = savedErrno;
}

// SIGXFSZ from our own write over the file-size limit is no request to
// end: that write fails with EFBIG, which the program reports. Likewise
// SIGPIPE from our own write to a standard output no one reads: the write
// fails with EPIPE, kept as the output's failure, and the launcher decides
// the end (a program that failed keeps its status and its reason). Sent
// by another process, either ends the program as any other signal.
void NoteUnlessOwnWrite(int signal, siginfo_t* info, void*) {
  if (info != nullptr && info->si_code == SI_USER && info->si_pid == getpid()) return;
  Note(signal);
}

void Fatal(int signal) {
  TerminalSetup::EmergencyRestore();
  // Blocked while we run: delivered with its default action as we return.
  std::signal(signal, SIG_DFL);
  raise(signal);
}

void Handle(int signal, void (*handler)(int), int flags = 0) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | flags;
  sigaction(signal, &action, nullptr);
}

// A stack of its own for the fatal-signal handler: a stack overflow (a
// small `ulimit -s`) is a SIGSEGV whose handler could not run on the
// stack that overflowed, and the terminal would stay as the program set it.
alignas(16) char gHandlerStack[64 * 1024];

bool HandlerStackSet() {
  stack_t stack{};
  stack.ss_sp = gHandlerStack;
  stack.ss_size = sizeof gHandlerStack;
  return sigaltstack(&stack, nullptr) == 0;
}

}  // namespace

bool SignalRelay::Install() {
  if (installed_) return true;
  if (pipe(pipe_) != 0) return false;
  for (int fd : pipe_) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  gPipeWrite = pipe_[1];
  for (int signal : kNoted) {
    sigaction(signal, nullptr, &gFound[signal]);
    // Ignored by whoever started us (nohup, a shell): it stays ignored.
    if (gFound[signal].sa_handler == SIG_IGN && Ends(signal) && signal != SIGINT) continue;
    // With Ctrl-Z ignored there is no shell to go back to (a login shell
    // that is the program's own session): it stays ignored too.
    if (gFound[signal].sa_handler == SIG_IGN && signal == SIGTSTP) continue;
    if (signal == SIGXFSZ || signal == SIGPIPE) {
      struct sigaction action {};
      action.sa_sigaction = NoteUnlessOwnWrite;
      sigemptyset(&action.sa_mask);
      action.sa_flags = SA_RESTART | SA_SIGINFO;
      sigaction(signal, &action, nullptr);
      continue;
    }
    Handle(signal, Note);
  }
  const int onOwnStack = HandlerStackSet() ? SA_ONSTACK : 0;
  for (int signal : kFatal) {
    sigaction(signal, nullptr, &gFound[signal]);
    Handle(signal, Fatal, onOwnStack);
  }
  installed_ = true;
  return true;
}

void SignalRelay::Uninstall() {
  if (!installed_) return;
  for (int signal : kNoted) sigaction(signal, &gFound[signal], nullptr);
  for (int signal : kFatal) sigaction(signal, &gFound[signal], nullptr);
  gPipeWrite = -1;
  close(pipe_[0]);
  close(pipe_[1]);
  pipe_[0] = pipe_[1] = -1;
  installed_ = false;
}

int SignalRelay::Next() {
  unsigned char byte = 0;
  if (pipe_[0] < 0 || read(pipe_[0], &byte, 1) != 1) return 0;
  return byte;
}

bool SignalRelay::LeftIgnored(int signal) const {
  return installed_ && signal > 0 && signal < kSignalSlots && gFound[signal].sa_handler == SIG_IGN &&
         Ends(signal) && signal != SIGINT;
}

bool SignalRelay::SuspendIgnored() const { return installed_ && gFound[SIGTSTP].sa_handler == SIG_IGN; }

bool SignalRelay::Ends(int signal) {
  return signal != SIGWINCH && signal != SIGTSTP && signal != SIGCONT;
}

void SignalRelay::RaiseWithDefault(int signal) {
  std::signal(signal, SIG_DFL);
  raise(signal);
}

void SignalRelay::StopJob() {
  std::signal(SIGTSTP, SIG_DFL);
  kill(0, SIGTSTP);
}

void SignalRelay::Catch(int signal) { Handle(signal, Note); }

}  // namespace console::terminal
