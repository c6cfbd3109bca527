#include "signal_relay.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "terminal_setup.h"

namespace console::terminal {
namespace {

constexpr int kNoted[] = {SIGWINCH, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGINT};
constexpr int kFatal[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalSlots = 65;

int gPipeWrite = -1;
struct sigaction gFound[kSignalSlots];

void Note(int signal) {
  const int savedErrno = errno;
  const unsigned char byte = static_cast<unsigned char>(signal);
  if (gPipeWrite >= 0) (void)!write(gPipeWrite, &byte, 1);  // a full pipe already has a note
  errno = savedErrno;
}

void Fatal(int signal) {
  TerminalSetup::EmergencyRestore();
  // Blocked while we run: delivered with its default action as we return.
  std::signal(signal, SIG_DFL);
  raise(signal);
}

void Handle(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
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
    Handle(signal, Note);
  }
  for (int signal : kFatal) {
    sigaction(signal, nullptr, &gFound[signal]);
    Handle(signal, Fatal);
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
