// The issue served over SSH for a test: tools/serve-ssh.sh in the
// background with a state directory and an account of the test's own
// (made by the set-up command, removed again when the server stops), and
// the real ssh client's command line to reach it.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace session_test {

// Empty when the service can run here; else why not (for GTEST_SKIP).
std::string WhyNoService();

class SshService {
 public:
  // `settings`: lines of the settings file that replace the defaults.
  explicit SshService(std::string settings = {});
  ~SshService();
  SshService(const SshService&) = delete;
  SshService& operator=(const SshService&) = delete;

  bool Start();  // true once sshd listens
  void Stop();   // the server and every session gone

  const std::string& account() const { return account_; }
  const std::string& state() const { return state_; }
  int port() const { return port_; }
  // ssh's command line: `options` before the destination, `command` after.
  std::string Ssh(const std::string& options = "-t", const std::string& command = "") const;

  std::vector<std::string> Spooled() const;  // names in the spool, sorted
  std::vector<std::string> SessionDirectories() const;
  std::string SpoolFile(const std::string& name) const;
  // Every process a session has on the server: the listener's descendants
  // (sshd's two a connection, zintra-session, the program), zombies aside.
  std::vector<pid_t> ServerProcesses() const;

 private:
  std::string settings_;
  std::string account_;
  std::string state_;
  pid_t server_ = -1;
  int port_ = 0;
};

}  // namespace session_test
