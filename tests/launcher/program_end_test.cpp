// Every way a program ends under RunProgram unwinds its stack, as it does
// under the test harnesses: the program's destructors run, and the exit
// status is still the one the shell expects.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include "process.h"

namespace {

using test_support::RunWithoutATerminal;

TEST(ProgramEnd, ExitProgramUnwindsAndExitsWithItsCode) {
  const auto ended = RunWithoutATerminal(END_DEMO_PATH, "x");
  EXPECT_EQ(ended.output, "unwound\n");
  ASSERT_TRUE(WIFEXITED(ended.waitStatus));
  EXPECT_EQ(WEXITSTATUS(ended.waitStatus), 7);
}

TEST(ProgramEnd, ReturningUnwindsAndExitsWithZero) {
  const auto ended = RunWithoutATerminal(END_DEMO_PATH, "r");
  EXPECT_EQ(ended.output, "unwound\n");
  ASSERT_TRUE(WIFEXITED(ended.waitStatus));
  EXPECT_EQ(WEXITSTATUS(ended.waitStatus), 0);
}

TEST(ProgramEnd, DefaultBreakUnwindsAndEndsAsInterrupted) {
  const auto ended = RunWithoutATerminal(END_DEMO_PATH, "");  // the end of input is a break
  EXPECT_EQ(ended.output, "unwound\n");
  ASSERT_TRUE(WIFSIGNALED(ended.waitStatus));
  EXPECT_EQ(WTERMSIG(ended.waitStatus), SIGINT);
}

}  // namespace
