#include "session/session_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace session {
namespace {

// Directory entries through getdents64 into a buffer on the stack (no
// allocation, unlike readdir's stream); glibc's dirent64 is its record.
using LinuxDirent = struct dirent64;

template <typename Visit>
bool EachEntry(int fd, Visit visit) {
  alignas(8) char buffer[4096];
  lseek(fd, 0, SEEK_SET);
  for (;;) {
    const long got = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
    if (got < 0) return false;
    if (got == 0) return true;
    for (long at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const LinuxDirent*>(buffer + at);
      at += entry->d_reclen;
      if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
      visit(entry->d_name);
    }
  }
}

// Sessions take the root's lock shared from making their directory to
// locking it; collecting takes it alone, so it never sees a directory that
// is made but not locked yet.
constexpr int kShared = LOCK_SH;
constexpr int kAlone = LOCK_EX | LOCK_NB;

}  // namespace

bool EmptyDirectory(int fd, int depth) {
  bool whole = true;
  // Entries are removed while listing; listing again until nothing is left
  // keeps the walk right whatever the file system does with its offsets.
  for (int round = 0; round < 4; ++round) {
    bool any = false;
    const bool listed = EachEntry(fd, [&](const char* name) {
      any = true;
      if (unlinkat(fd, name, 0) == 0) return;
      if (errno != EISDIR || depth == 0) {
        whole = false;
        return;
      }
      const int inner = openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (inner < 0) {
        whole = false;
        return;
      }
      EmptyDirectory(inner, depth - 1);
      close(inner);
      if (unlinkat(fd, name, AT_REMOVEDIR) != 0) whole = false;
    });
    if (!listed) return false;
    if (!any) return true;
  }
  return false;  // still not empty after several rounds
}

SessionDirectory::~SessionDirectory() {
  if (fd_ >= 0) close(fd_);
  if (rootFd_ >= 0) close(rootFd_);
}

bool SessionDirectory::Create(const char* root, const char* id) {
  rootFd_ = open(root, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (rootFd_ < 0) return false;
  std::strncpy(id_, id, sizeof id_ - 1);
  flock(rootFd_, kShared);
  bool made = mkdirat(rootFd_, id_, 0700) == 0;
  if (made) {
    // Not close-on-exec: the program holds the directory's lock too.
    fd_ = openat(rootFd_, id_, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    made = fd_ >= 0 && flock(fd_, LOCK_EX) == 0;
  }
  const int failure = errno;
  flock(rootFd_, LOCK_UN);
  errno = failure;
  return made;
}

bool SessionDirectory::Remove() {
  if (fd_ < 0) return true;
  const bool emptied = EmptyDirectory(fd_);
  close(fd_);
  fd_ = -1;
  return emptied && unlinkat(rootFd_, id_, AT_REMOVEDIR) == 0;
}

void CollectAbandoned(const char* root, void (*collect)(int fd, std::string_view name)) {
  const int rootFd = open(root, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (rootFd < 0) return;
  if (flock(rootFd, kAlone) != 0) {
    close(rootFd);
    return;
  }
  EachEntry(rootFd, [&](const char* name) {
    const int fd = openat(rootFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      collect(fd, name);
      if (EmptyDirectory(fd)) unlinkat(rootFd, name, AT_REMOVEDIR);
    }
    close(fd);
  });
  close(rootFd);
}

}  // namespace session
