#include "pager.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

namespace reader::plain {
namespace {

constexpr int kShellCannotRun = 126;
constexpr int kShellFoundNothing = 127;

// Signal dispositions set for the pager's run and put back after it.
class IgnoredWhilePaging {
 public:
  IgnoredWhilePaging() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (std::size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &ignore, &saved_[i]);
  }
  ~IgnoredWhilePaging() { Restore(); }
  // Async-signal-safe: also for the child before its exec.
  void Restore() const {
    for (std::size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &saved_[i], nullptr);
  }
  IgnoredWhilePaging(const IgnoredWhilePaging&) = delete;
  IgnoredWhilePaging& operator=(const IgnoredWhilePaging&) = delete;

 private:
  // Ctrl-C and Ctrl-\ are the pager's to act on; a pager that quits early
  // closes the pipe, which is no error here.
  static constexpr std::array<int, 3> kSignals = {SIGINT, SIGQUIT, SIGPIPE};
  std::array<struct sigaction, kSignals.size()> saved_{};
};

}  // namespace

PagerEnd ShowThroughPager(const char* command, void (*write)(TextOutput& out, const void* context),
                          const void* context) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return PagerEnd::CouldNotRun;
  const IgnoredWhilePaging ignored;
  const pid_t child = fork();
  if (child < 0) {
    close(ends[0]);
    close(ends[1]);
    return PagerEnd::CouldNotRun;
  }
  if (child == 0) {
    // Only async-signal-safe calls from here to exec. The pager gets the
    // signal dispositions the user started the reader with.
    ignored.Restore();
    if (dup2(ends[0], STDIN_FILENO) < 0) _exit(kShellCannotRun);
    execl("/bin/sh", "sh", "-c", command, static_cast<char*>(nullptr));
    _exit(kShellFoundNothing);
  }
  close(ends[0]);
  {
    TextOutput out(ends[1]);
    write(out, context);
  }  // flushed: a pager that left early failed the write, which is fine
  close(ends[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && (WEXITSTATUS(status) == kShellCannotRun || WEXITSTATUS(status) == kShellFoundNothing))
    return PagerEnd::CouldNotRun;
  return PagerEnd::Shown;
}

}  // namespace reader::plain
