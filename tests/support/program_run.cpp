/*
 * Forks a child with each standard stream set up as asked, then reports how it ended and what it
 * wrote. RunProgram writes the keys and clears the old records in a folder that the whole process
 * shares, and opens a terminal if one is wanted. The child places its streams, sets its
 * environment, gives up its rights and executes the binary, while the parent drains the terminal
 * and polls for the end. The record files are read once the child is gone. Their names are fixed,
 * so runs must follow one another and not overlap.
 */
#include "program_run.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "process.h"
#include "tools/proc/pseudo_terminal.h"

namespace test_support {
namespace {

// A folder of the run's records that any user can reach, removed at exit.
class RecordsFolder {
 public:
  RecordsFolder() {
    char pattern[] = "/tmp/program-run-XXXXXX";
    if (mkdtemp(pattern) != nullptr) path_ = pattern;
    // mkdtemp makes the folder for its owner alone; 0755 lets user 65534 reach the copies in it.
    chmod(path_.c_str(), 0755);
  }
  ~RecordsFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

  // The binary copied where an unprivileged user can run it, whatever the
  // permissions of the folders above the build.
  std::string ReachableCopy(const std::string& binary) {
    auto found = copies_.find(binary);
    if (found != copies_.end()) return found->second;
    // The number keeps binaries of the same name apart: a/app becomes 0-app, then b/app becomes
    // 1-app.
    const std::string copy = path_ + "/" + std::to_string(copies_.size()) + "-" +
                             std::filesystem::path(binary).filename().string();
    std::error_code failed;
    std::filesystem::copy_file(binary, copy, std::filesystem::copy_options::overwrite_existing, failed);
    chmod(copy.c_str(), 0755);
    return copies_[binary] = copy;
  }

 private:
  std::string path_;
  std::map<std::string, std::string> copies_;
};

RecordsFolder& Records() {
  // Made on first use and removed at the process's normal exit. A forked child that fails leaves
  // through _exit, which skips this destructor, so the parent keeps its folder.
  static RecordsFolder folder;
  return folder;
}

// Groups go first and the user last, since after setuid the process may no longer change its
// groups. A process that is not root has nothing to give up and counts as done.
bool BecomeNobody() {
  if (geteuid() != 0) return true;
  return setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0 && geteuid() == 65534;
}

// Puts `stream` on descriptor `fd` in the child.
bool Place(Stream stream, int fd, const std::string& file, int flags, int terminal) {
  int source = -1;
  switch (stream) {
    case Stream::Closed: close(fd); return true;
    case Stream::Terminal: source = terminal; break;
    case Stream::DevFull: source = open("/dev/full", O_WRONLY); break;
    case Stream::File: source = open(file.c_str(), flags, 0644); break;
    case Stream::PipeNoOneReads: {
      int ends[2];
      if (pipe(ends) != 0) return false;
      close(ends[0]);  // a write gets EPIPE, and SIGPIPE
      source = ends[1];
      break;
    }
  }
  // Also the way out for Stream::Terminal without a terminal, where the descriptor is still -1.
  if (source < 0) return false;
  // open takes the lowest free number. With input closed, the output file may open as 0; it is
  // then copied to 1 and 0 is closed again, so input stays closed. When the number already is the
  // wanted one, closing it would lose the stream.
  if (source != fd) {
    if (dup2(source, fd) < 0) return false;
    // The terminal stays open because a later stream may need it too.
    if (source != terminal) close(source);
  }
  return true;
}

}  // namespace

ProgramRunResult RunProgram(const ProgramRunOptions& options) {
  RecordsFolder& records = Records();
  const std::string keysFile = records.path() + "/keys";
  const std::string outputFile = records.path() + "/output";
  const std::string errorFile = records.path() + "/error";
  // The unnamed stream closes at the end of this statement, so the keys are in the file before the
  // fork.
  std::ofstream(keysFile, std::ios::binary | std::ios::trunc) << options.keys;
  // Without this, a run whose output goes elsewhere would read back the text of an earlier one.
  std::filesystem::remove(outputFile);
  std::filesystem::remove(errorFile);
  const std::string binary = options.unprivileged ? records.ReachableCopy(options.binary) : options.binary;

  int master = -1, slave = -1;
  if (options.terminal) {
    // Raw: keys typed before the start wait whole, unechoed.
    const proc::PseudoTerminal terminal = proc::OpenPseudoTerminal(25, 80, true, options.terminalKeys);
    if (!terminal) return {};
    master = terminal.master;
    slave = terminal.slave;
  }

  const pid_t child = fork();
  if (child == 0) {
    setsid();
    if (options.terminal) {
      // Only a session leader with no controlling terminal can take one, hence setsid first.
      ioctl(slave, TIOCSCTTY, 0);
      close(master);
    }
    // The files are opened before the rights are dropped, so the unprivileged user needs no write
    // access to the folder.
    const bool placed = Place(options.input, STDIN_FILENO, keysFile, O_RDONLY, slave) &&
                        Place(options.output, STDOUT_FILENO, outputFile, O_WRONLY | O_CREAT | O_TRUNC, slave) &&
                        Place(options.error, STDERR_FILENO, errorFile, O_WRONLY | O_CREAT | O_TRUNC, slave);
    // Each stage has its own status: 120 for the streams, 121 for the rights or the preparation,
    // 122 for the exec.
    if (!placed) _exit(120);
    if (slave > STDERR_FILENO) close(slave);
    for (const auto& [name, value] : options.environment) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
    if (options.unprivileged && !BecomeNobody()) _exit(121);
    if (options.prepare && !options.prepare()) _exit(121);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (const std::string& argument : options.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(122);
  }
  if (slave >= 0) close(slave);

  ProgramRunResult result;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int status = 0;
  bool ended = false;
  while (!ended) {
    // A run cut off here keeps status -1 and the terminal text so far; its output and error stay
    // empty.
    if (std::chrono::steady_clock::now() > giveUp) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return result;
    }
    if (master >= 0) {
      // Keeps reading, so that a program never blocks on a full terminal.
      pollfd fd{master, POLLIN, 0};
      // The 20 ms wait also paces the waitpid below, which returns 0 while the child still runs.
      if (poll(&fd, 1, 20) > 0) {
        char bytes[4096];
        const ssize_t got = read(master, bytes, sizeof bytes);
        if (got > 0) result.terminal.append(bytes, static_cast<std::size_t>(got));
      }
    } else {
      usleep(5000);
    }
    ended = waitpid(child, &status, WNOHANG) == child;
  }
  if (master >= 0) {
    for (;;) {  // what is still on its way from the terminal's buffer
      pollfd fd{master, POLLIN, 0};
      // 50 ms of silence counts as the end, so a descendant that still holds the terminal open
      // cannot stall the loop by staying quiet.
      if (poll(&fd, 1, 50) <= 0) break;
      char bytes[4096];
      const ssize_t got = read(master, bytes, sizeof bytes);
      if (got <= 0) break;
      result.terminal.append(bytes, static_cast<std::size_t>(got));
    }
    close(master);
  }
  // An exit with 3 gives 3; a death by SIGSEGV, signal 11, gives 139.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.output = ReadFile(outputFile);
  result.error = ReadFile(errorFile);
  return result;
}

}  // namespace test_support
