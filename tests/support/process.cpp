/*
 * Starts child programs for the tests and gathers what they print, and offers file reading and
 * time-limited polling beside that.
 */
#include "process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace test_support {

CommandResult RunCommand(const std::string& command) {
  CommandResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  std::size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, got);
  const int status = pclose(pipe);
  // WEXITSTATUS means something only after a normal exit, so a shell ended by a signal gives -1. A
  // command the shell cannot find gives 127.
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

HeadlessRun RunWithoutATerminal(const std::string& binary, const std::string& keys) {
  HeadlessRun run;
  int in[2], out[2];
  if (pipe(in) != 0) return run;
  if (pipe(out) != 0) return run;
  const pid_t child = fork();
  if (child < 0) return run;
  if (child == 0) {
    setsid();
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[1]);
    close(out[0]);
    execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit leaves the stdio buffers copied from the parent
    // unflushed.
    _exit(127);
  }
  close(in[0]);
  // While the parent holds this write end, the read loop below can never meet end of file.
  close(out[1]);
  if (write(in[1], keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) run.output = "(keys not written)";
  // Gives the child end of input after the keys.
  close(in[1]);
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, static_cast<std::size_t>(n));
  close(out[0]);
  waitpid(child, &run.waitStatus, 0);
  return run;
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

bool WaitUntil(const std::function<bool()>& done, Patience patience) {
  const auto giveUp = std::chrono::steady_clock::now() + patience.limit;
  while (std::chrono::steady_clock::now() < giveUp) {
    if (done()) return true;
    std::this_thread::sleep_for(patience.interval);
  }
  // A last look, for a condition that came true during the final sleep.
  return done();
}

}  // namespace test_support
