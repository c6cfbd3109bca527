// A stack overflow is a SIGSEGV whose handler cannot run on the stack that
// overflowed: the fatal-signal handler has a stack of its own, so the
// terminal still comes back (modes and screen) before the program dies.
#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "signal_relay.h"
#include "terminal_setup.h"

namespace console::terminal {
namespace {

volatile int gNever = -1;

// Each call a page of stack, until there is none.
int Deeper(int depth) {
  volatile char page[4096];
  page[0] = static_cast<char>(depth);
  if (depth == gNever) return 0;
  return Deeper(depth + 1) + page[0];
}

TEST(FatalSignal, AStackOverflowStillRestoresTheTerminal) {
#ifdef ZINTRA_SANITIZED
  GTEST_SKIP() << "the sanitizers handle the overflow themselves";
#endif
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios before{};
  ASSERT_EQ(tcgetattr(slave, &before), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit small{256 * 1024, 256 * 1024};  // the stack may grow this far, no further
    setrlimit(RLIMIT_STACK, &small);
    TerminalSetup setup;
    SignalRelay signals;
    if (!setup.Enter(slave, TerminalSetup::Screen::kAlternate) || !signals.Install()) _exit(100);
    _exit(Deeper(0) == 0 ? 101 : 102);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << "status " << status;
  termios after{};
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag) << "the modes as found";
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  fcntl(master, F_SETFL, O_NONBLOCK);
  std::string written;
  char bytes[4096];
  for (ssize_t got; (got = read(master, bytes, sizeof bytes)) > 0;) written.append(bytes, static_cast<std::size_t>(got));
  EXPECT_NE(written.find("\x1b[?1049l"), std::string::npos) << "the main screen back";
  close(master);
  close(slave);
}

}  // namespace
}  // namespace console::terminal
