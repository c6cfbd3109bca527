#include "broken_pipe.h"

#include <unistd.h>

#include <csignal>

namespace console {
namespace {

void PassOwnWrite(int signal, siginfo_t* info, void*) {
  if (info != nullptr && info->si_code == SI_USER && info->si_pid == getpid()) return;
  std::signal(signal, SIG_DFL);
  raise(signal);  // delivered, with its default action, as the handler returns
}

}  // namespace

void LetOwnBrokenPipeFail() {
  struct sigaction found {};
  if (sigaction(SIGPIPE, nullptr, &found) != 0) return;
  // Ignored by whoever started us, or caught already: left as it is.
  if ((found.sa_flags & SA_SIGINFO) != 0 || found.sa_handler != SIG_DFL) return;
  struct sigaction action {};
  action.sa_sigaction = PassOwnWrite;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigaction(SIGPIPE, &action, nullptr);
}

}  // namespace console
