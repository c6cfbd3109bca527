#include "applyform/new_application.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "applyform/application_file.h"

namespace applyform {
namespace {

// A device slipped in after the look could not become our terminal (O_NOCTTY)
// nor block the open (O_NONBLOCK); a link is never followed.
constexpr int kOpenFlags = O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

FileFault SystemFault(FileStep step, int errnoValue) { return {step, FaultKind::System, errnoValue}; }

// What the name is now, when it is anything but a regular file.
FileFault NotRegular(const struct stat& status) {
  if (S_ISDIR(status.st_mode)) return SystemFault(FileStep::Create, EISDIR);  // as open would say
  return {FileStep::Create, KindOfFileType(status.st_mode), 0};
}

NewApplication Refuse(int fd, const FileFault& fault) {
  if (fd >= 0) close(fd);  // nothing was written through it
  return {-1, fault};
}

// Reads the old application for its backup; a file the user may write but
// not read is opened for writing only, and then cannot be backed up.
int OpenName() {
  const int fd = open(kApplicationFileName, O_RDWR | kOpenFlags, 0666);
  if (fd >= 0 || errno != EACCES) return fd;
  return open(kApplicationFileName, O_WRONLY | kOpenFlags, 0666);
}

// Copies the whole of `source` (read with pread, so its offset stays at 0)
// into a new file that replaces WEXLNET.BAK once it is complete and on disk.
FileFault BackUp(int source, mode_t mode) {
  if (unlink(kBackupTemporaryName) != 0 && errno != ENOENT) return SystemFault(FileStep::BackUp, errno);
  const int out = open(kBackupTemporaryName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) return SystemFault(FileStep::BackUp, errno);
  int failure = fchmod(out, mode & 0666) == 0 ? 0 : errno;  // as private as the application
  char block[1024];  // small: the form runs under a `ulimit -s` of 16 KiB
  off_t offset = 0;
  while (failure == 0) {
    const ssize_t got = pread(source, block, sizeof block, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) failure = errno;
    if (got <= 0) break;
    offset += got;
    for (ssize_t done = 0; failure == 0 && done < got;) {
      const ssize_t written = write(out, block + done, static_cast<std::size_t>(got - done));
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) failure = errno;
      else if (written == 0) failure = ENOSPC;
      else done += written;
    }
  }
  if (failure == 0 && fsync(out) != 0) failure = errno;
  if (close(out) != 0 && failure == 0) failure = errno;
  if (failure == 0 && rename(kBackupTemporaryName, kBackupFileName) != 0) failure = errno;
  if (failure == 0) return {};
  unlink(kBackupTemporaryName);
  return SystemFault(FileStep::BackUp, failure);
}

// WEXLNET.APP is also another name of a file elsewhere (a hard link):
// that file is never written. The form gets a fresh file of its own,
// created and locked beside it and then renamed over the name, so the
// other file keeps its content and only loses this name.
int FreshFileOfItsOwn(mode_t mode) {
  if (unlink(kBackupTemporaryName) != 0 && errno != ENOENT) return -1;
  const int fd = open(kBackupTemporaryName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  (void)flock(fd, LOCK_EX | LOCK_NB);  // new: no other form can hold it
  if (fchmod(fd, mode & 0666) != 0 || rename(kBackupTemporaryName, kApplicationFileName) != 0) {
    const int failure = errno;
    close(fd);
    unlink(kBackupTemporaryName);
    errno = failure;
    return -1;
  }
  return fd;
}

}  // namespace

NewApplication OpenNewApplication() {
  struct stat status;
  // Looked at first so that a FIFO or a device is never even opened.
  if (lstat(kApplicationFileName, &status) == 0 && !S_ISREG(status.st_mode)) return Refuse(-1, NotRegular(status));

  const int fd = OpenName();
  if (fd < 0) {
    const int failure = errno;
    // Turned into a link or a FIFO since it was looked at.
    if ((failure == ELOOP || failure == ENXIO) && lstat(kApplicationFileName, &status) == 0 &&
        !S_ISREG(status.st_mode))
      return Refuse(-1, NotRegular(status));
    return Refuse(-1, SystemFault(FileStep::Create, failure));
  }
  // Decided on what was opened, not on the name: nothing is emptied but
  // the regular file this descriptor holds.
  if (fstat(fd, &status) != 0) return Refuse(fd, SystemFault(FileStep::Create, errno));
  if (!S_ISREG(status.st_mode)) return Refuse(fd, NotRegular(status));
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);

  // A file system without locks does not stop the form; a lock held does.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return Refuse(fd, {FileStep::Create, FaultKind::Locked, 0});
  // Nothing the form wrote: the user's data, kept as it is rather than
  // copied (a sparse file of gigabytes would fill the disk with zeros).
  if (status.st_size > kLargestApplication) return Refuse(fd, {FileStep::Create, FaultKind::TooLarge, 0});
  if (status.st_size > 0) {
    if ((fcntl(fd, F_GETFL) & O_ACCMODE) != O_RDWR) return Refuse(fd, SystemFault(FileStep::BackUp, EACCES));
    if (const FileFault fault = BackUp(fd, status.st_mode)) return Refuse(fd, fault);
  }
  if (status.st_nlink > 1) {
    const int fresh = FreshFileOfItsOwn(status.st_mode);
    if (fresh < 0) return Refuse(fd, SystemFault(FileStep::Create, errno));
    close(fd);  // the other file, untouched
    return {fresh, {}};
  }
  if (ftruncate(fd, 0) != 0) return Refuse(fd, SystemFault(FileStep::Empty, errno));
  return {fd, {}};
}

}  // namespace applyform
