// The /proc reader on real processes: a stopped child whose command holds
// spaces and parentheses (the stat fields are read after its last one),
// this process's status lines, and a process that is gone.
#include "tools/proc/proc_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(ProcFiles, ReadsStatFieldsAfterACommandWithParentheses) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    prctl(PR_SET_NAME, "a) b (c) d");
    raise(SIGSTOP);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
  ASSERT_TRUE(WIFSTOPPED(status));
  EXPECT_EQ(proc::StatField(child, 3), "T");                // the state
  EXPECT_EQ(proc::StatField(child, 4), std::to_string(getpid()));  // the parent
  EXPECT_EQ(proc::StatField(child, 999), "");
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  // Gone: nothing to read.
  EXPECT_EQ(proc::StatField(child, 3), "");
  EXPECT_EQ(proc::Field(child, "status", "VmRSS"), -1);
  EXPECT_EQ(proc::FirstNumber(child, "schedstat"), -1);
}

TEST(ProcFiles, ReadsKeyedLinesAndFirstNumbers) {
  const pid_t self = getpid();
  EXPECT_GT(proc::Field(self, "status", "VmRSS"), 0);
  EXPECT_EQ(proc::Field(self, "status", "Pid"), self);
  EXPECT_EQ(proc::Field(self, "status", "VmRS"), -1);  // a key is the whole name before the colon
  EXPECT_EQ(proc::Field(self, "status", "NoSuchKey"), -1);
  EXPECT_GT(proc::FirstNumber(self, "schedstat"), 0);
  EXPECT_FALSE(proc::Words(self, "stat").empty());
}

}  // namespace
