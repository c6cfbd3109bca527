// A session's own directory, where the program runs: made new and private
// (0700) under the sessions directory, named by the session's id, and
// removed with everything in it at the end. The session holds a lock on
// it while it lives (inherited by the program), so the directory of a
// session that was killed can be told from a live one and collected.
#pragma once

#include <string_view>

namespace session {

class SessionDirectory {
 public:
  SessionDirectory() = default;
  ~SessionDirectory();
  SessionDirectory(const SessionDirectory&) = delete;
  SessionDirectory& operator=(const SessionDirectory&) = delete;

  // False with errno set when it cannot be made.
  bool Create(const char* root, const char* id);
  int fd() const { return fd_; }
  // Everything in it, then the directory itself; false when something stays.
  bool Remove();

 private:
  int rootFd_ = -1;
  int fd_ = -1;
  char id_[32] = {};
};

// Removes every entry of the directory open as `fd` (files, and
// directories to a few levels); false when something could not go.
bool EmptyDirectory(int fd, int depth = 3);

// The directories under `root` whose session is gone (their lock is free):
// `collect` is called with each one's open descriptor and name, then it is
// removed. Skipped while another session is collecting.
void CollectAbandoned(const char* root, void (*collect)(int fd, std::string_view name));

}  // namespace session
