#include "full_disk.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace applyform_test {
namespace {

bool WriteProcFile(const char* path, const std::string& text) {
  const int fd = open(path, O_WRONLY);
  if (fd < 0) return false;
  const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return ok;
}

// Root in a mount namespace of its own: as root directly, else as the
// root of a new user namespace mapped onto the caller.
bool OwnMountNamespace() {
  if (unshare(CLONE_NEWNS) == 0) return true;
  const uid_t uid = geteuid();
  const gid_t gid = getegid();
  if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
  return WriteProcFile("/proc/self/setgroups", "deny") &&
         WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
         WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
}

}  // namespace

bool MountFullDiskHere() {
  const std::string here = std::filesystem::current_path().string();
  if (!OwnMountNamespace()) return false;
  // Private first, so that the mount cannot spread to the parent's namespace.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  if (mount("zintra-full-disk", here.c_str(), "tmpfs", 0, "size=4k,mode=0777") != 0) return false;
  if (chdir(here.c_str()) != 0) return false;
  const int filler = open(".filler", O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (filler < 0) return false;
  char block[1024] = {};
  while (write(filler, block, sizeof block) > 0) {
  }
  const bool full = errno == ENOSPC;
  close(filler);
  return full;
}

}  // namespace applyform_test
