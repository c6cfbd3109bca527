#include "session/spool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "session/text_line.h"

namespace session {
namespace {

constexpr const char* kApplicationName = "WEXLNET.APP";
constexpr mode_t kSpooledMode = 0640;  // the operator's group reads, nobody else
constexpr int kMostAttempts = 100;

Spooled Failed(int errnoValue) {
  Spooled result;
  result.kind = Spooled::Kind::Failed;
  result.errnoValue = errnoValue;
  return result;
}

// Copies the whole of `from` into `to`; 0 or the errno of the failure.
int CopyAll(int from, int to) {
  char block[4096];
  for (;;) {
    const ssize_t got = read(from, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return 0;
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = write(to, block + done, static_cast<std::size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return put < 0 ? errno : ENOSPC;
      done += put;
    }
  }
}

// Another file system: a complete copy under a hidden name first, then a
// link to the real name, which fails rather than replace anything.
int CopyAcross(int sessionFd, int spoolFd, int source, const char* name, std::string_view id) {
  char hidden[64];
  std::snprintf(hidden, sizeof hidden, ".incoming-%.*s", static_cast<int>(id.size()), id.data());
  const int out = openat(spoolFd, hidden, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out < 0) return errno;
  struct stat spool {};
  int failure = CopyAll(source, out);
  if (failure == 0 && fstat(spoolFd, &spool) == 0) (void)!fchown(out, static_cast<uid_t>(-1), spool.st_gid);
  if (failure == 0 && fchmod(out, kSpooledMode) != 0) failure = errno;
  if (failure == 0 && fsync(out) != 0) failure = errno;
  if (close(out) != 0 && failure == 0) failure = errno;
  if (failure == 0 && linkat(spoolFd, hidden, spoolFd, name, 0) != 0) failure = errno;
  unlinkat(spoolFd, hidden, 0);
  if (failure == 0) unlinkat(sessionFd, kApplicationName, 0);
  return failure;
}

// The same file system: renamed, never over a name that exists (or, where
// the file system cannot promise that, linked and then unlinked).
int MoveWithin(int sessionFd, int spoolFd, const char* name) {
  if (renameat2(sessionFd, kApplicationName, spoolFd, name, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (linkat(sessionFd, kApplicationName, spoolFd, name, 0) != 0) return errno;
  unlinkat(sessionFd, kApplicationName, 0);
  return 0;
}

}  // namespace

Spooled SpoolApplication(int sessionFd, const char* spoolDirectory, std::string_view id, long long unixSeconds) {
  const int source = openat(sessionFd, kApplicationName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (source < 0) return errno == ENOENT ? Spooled{} : Failed(errno);
  struct stat status {};
  if (fstat(source, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size == 0) {
    close(source);
    return {};
  }
  const int spoolFd = open(spoolDirectory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (spoolFd < 0) {
    const int failure = errno;
    close(source);
    return Failed(failure);
  }
  // The spool's group reads it (the operators); the rename keeps the mode.
  struct stat spool {};
  if (fstat(spoolFd, &spool) == 0) (void)!fchown(source, static_cast<uid_t>(-1), spool.st_gid);
  fchmod(source, kSpooledMode);
  int failure = fsync(source) == 0 ? 0 : errno;
  Spooled result;
  for (int attempt = 1; failure == 0 && attempt <= kMostAttempts; ++attempt) {
    if (SpoolName(result.name, unixSeconds, id, attempt).empty()) {
      failure = ENAMETOOLONG;
      break;
    }
    failure = MoveWithin(sessionFd, spoolFd, result.name);
    if (failure == EXDEV) {
      lseek(source, 0, SEEK_SET);
      failure = CopyAcross(sessionFd, spoolFd, source, result.name, id);
    }
    if (failure == EEXIST) {
      failure = 0;
      continue;
    }
    if (failure == 0) {
      fsync(spoolFd);  // the name is on disk too before anyone is told
      result.kind = Spooled::Kind::Moved;
      break;
    }
  }
  close(source);
  close(spoolFd);
  if (result.kind != Spooled::Kind::Moved) return Failed(failure == 0 ? EEXIST : failure);
  return result;
}

}  // namespace session
