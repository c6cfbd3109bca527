// Every way a program ends under RunProgram unwinds its stack, as it does
// under the test harnesses: the program's destructors run, and the exit
// status is still the one the shell expects.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

struct Ended {
  int status = 0;
  std::string output;
};

// Runs the demo with no controlling terminal (so on the headless backend),
// `keys` on standard input.
Ended RunDemo(const std::string& keys) {
  int in[2], out[2];
  EXPECT_EQ(pipe(in), 0);
  EXPECT_EQ(pipe(out), 0);
  const pid_t child = fork();
  if (child == 0) {
    setsid();
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[1]);
    close(out[0]);
    execl(END_DEMO_PATH, END_DEMO_PATH, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  EXPECT_EQ(write(in[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  close(in[1]);
  Ended ended;
  char buffer[256];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) ended.output.append(buffer, n);
  close(out[0]);
  waitpid(child, &ended.status, 0);
  return ended;
}

TEST(ProgramEnd, ExitProgramUnwindsAndExitsWithItsCode) {
  const Ended ended = RunDemo("x");
  EXPECT_EQ(ended.output, "unwound\n");
  ASSERT_TRUE(WIFEXITED(ended.status));
  EXPECT_EQ(WEXITSTATUS(ended.status), 7);
}

TEST(ProgramEnd, ReturningUnwindsAndExitsWithZero) {
  const Ended ended = RunDemo("r");
  EXPECT_EQ(ended.output, "unwound\n");
  ASSERT_TRUE(WIFEXITED(ended.status));
  EXPECT_EQ(WEXITSTATUS(ended.status), 0);
}

TEST(ProgramEnd, DefaultBreakUnwindsAndEndsAsInterrupted) {
  const Ended ended = RunDemo("");  // the end of input is a break
  EXPECT_EQ(ended.output, "unwound\n");
  ASSERT_TRUE(WIFSIGNALED(ended.status));
  EXPECT_EQ(WTERMSIG(ended.status), SIGINT);
}

}  // namespace
