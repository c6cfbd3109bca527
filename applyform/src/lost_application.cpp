#include "applyform/lost_application.h"

#include <sys/stat.h>

#include <cerrno>

#include "applyform/application_file.h"

namespace applyform {

FileFault LostApplication(int fd, bool byName) {
  struct stat held;
  if (fstat(fd, &held) != 0) return {};  // the write itself would have failed
  if (held.st_nlink == 0) return {FileStep::Write, FaultKind::Unlinked, 0};
  if (!byName) return {};
  struct stat named;
  if (lstat(kApplicationFileName, &named) != 0) {
    // The directory removed and made again, or the name taken away.
    return errno == ENOENT ? FileFault{FileStep::Write, FaultKind::Unlinked, 0} : FileFault{};
  }
  if (named.st_dev != held.st_dev || named.st_ino != held.st_ino) return {FileStep::Write, FaultKind::Replaced, 0};
  return {};
}

}  // namespace applyform
