/*
 * Runs tools/serve-ssh.sh as a child process and reads what it leaves in a state directory. Start
 * forks the script, hands it the directory, account and settings through the environment, and
 * waits for the port file; the client's command line is built from that port, so it is of use only
 * afterwards. The listings and the process walk read the same directory. The destructor stops the
 * server before it removes the directory.
 */
#include "ssh_service.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "process.h"
#include "tmux_pane.h"

#ifndef ZINTRA_SOURCE_DIR
#error "ZINTRA_SOURCE_DIR names the source tree (tools/serve-ssh.sh)"
#endif
#ifndef ZINTRA_BUILD_DIR
#error "ZINTRA_BUILD_DIR names the build tree (its bin/)"
#endif

namespace session_test {
namespace {

// The error_code form gives an empty list for a directory that cannot be opened, instead of
// throwing. Sorting fixes the order, which the file system leaves open.
std::vector<std::string> Names(const std::string& directory) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(directory, error))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

std::string WhyNoService() {
  if (geteuid() != 0) return "needs root: it starts sshd and makes a test account";
  for (const char* tool : {"/usr/sbin/sshd", "/usr/bin/ssh", "/usr/sbin/useradd"})
    if (access(tool, X_OK) != 0) return std::string("needs ") + tool + " (tools/install-deps.sh)";
  if (test_support::TmuxMissing()) return "needs tmux";
  return {};
}

SshService::SshService(std::string settings) : settings_(std::move(settings)) {
  // The process id keeps test programs running side by side apart. Services within one program
  // share the name, so one has to stop before the next starts.
  account_ = "zintra-t" + std::to_string(getpid());
  char pattern[] = "/tmp/zintra-ssh-XXXXXX";
  if (mkdtemp(pattern) != nullptr) state_ = pattern;
}

SshService::~SshService() {
  Stop();
  std::error_code ignored;
  if (!state_.empty()) std::filesystem::remove_all(state_, ignored);
}

bool SshService::Start() {
  if (state_.empty()) return false;
  server_ = fork();
  if (server_ == 0) {
    setenv("ZINTRA_SSH_STATE", state_.c_str(), 1);
    setenv("ZINTRA_SSH_ACCOUNT", account_.c_str(), 1);
    setenv("ZINTRA_SSH_SETTINGS", settings_.c_str(), 1);
    setenv("ZINTRA_BUILD", ZINTRA_BUILD_DIR, 1);
    const std::string log = state_ + "-serve.log";
    if (freopen(log.c_str(), "w", stdout) == nullptr) _exit(126);
    execl("/bin/bash", "bash", ZINTRA_SOURCE_DIR "/tools/serve-ssh.sh", static_cast<char*>(nullptr));
    _exit(127);
  }
  const bool listening = test_support::WaitUntil(
      [&] {
        // A script that ends early is reaped here and server_ set to -1: the wait finishes at
        // once, the check below turns it into a failure, and Stop has no stale pid to signal.
        if (waitpid(server_, nullptr, WNOHANG) == server_) {
          server_ = -1;
          return true;
        }
        return std::filesystem::exists(state_ + "/port");
      },
      {std::chrono::seconds(30), std::chrono::milliseconds(20)});
  if (!listening || server_ < 0) return false;
  port_ = std::atoi(test_support::ReadFile(state_ + "/port").c_str());
  return port_ > 0;
}

void SshService::Stop() {
  if (server_ <= 0) return;
  kill(server_, SIGTERM);
  // Waiting for the script, not just signalling it, lets its clean-up finish before the caller
  // looks.
  waitpid(server_, nullptr, 0);
  server_ = -1;
  std::error_code ignored;
  std::filesystem::remove(state_ + "-serve.log", ignored);
}

std::string SshService::Ssh(const std::string& options, const std::string& command) const {
  return "ssh -F /dev/null -o UserKnownHostsFile=" + state_ + "/known_hosts -o StrictHostKeyChecking=yes" +
         " -o LogLevel=ERROR -p " + std::to_string(port_) + " " + options + " " + account_ + "@127.0.0.1" +
         (command.empty() ? "" : " " + command);
}

std::vector<std::string> SshService::Spooled() const { return Names(state_ + "/spool"); }

std::vector<std::string> SshService::SessionDirectories() const { return Names(state_ + "/sessions"); }

std::string SshService::SpoolFile(const std::string& name) const {
  return test_support::ReadFile(state_ + "/spool/" + name);
}

std::vector<pid_t> SshService::ServerProcesses() const {
  std::vector<pid_t> found;
  std::vector<pid_t> parents = {static_cast<pid_t>(std::atoi(test_support::ReadFile(state_ + "/sshd.pid").c_str()))};
  while (!parents.empty()) {
    const std::string pid = std::to_string(parents.back());
    parents.pop_back();
    std::stringstream children(test_support::ReadFile("/proc/" + pid + "/task/" + pid + "/children"));
    for (pid_t child; children >> child;) {
      parents.push_back(child);
      // A zombie has ended; only its parent's wait is missing.
      const std::string stat = test_support::ReadFile("/proc/" + std::to_string(child) + "/stat");
      // The name in parentheses may itself hold blanks or a parenthesis, so the last one is
      // sought; the state letter stands two further on, as in 123 (sshd) Z.
      const std::size_t paren = stat.rfind(')');
      if (paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] == 'Z') continue;
      found.push_back(child);
    }
  }
  return found;
}

}  // namespace session_test
