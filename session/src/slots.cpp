#include "session/slots.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace session {
namespace {

// A place in a file of `places` bytes: the first free byte from a random
// start, so that sessions starting together seldom try the same ones.
// Returns 1 when one was locked, 0 when all are held, -1 on a fault.
int LockOnePlace(int fd, long places) {
  unsigned int start = 0;
  if (getrandom(&start, sizeof start, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof start)) start = 0;
  for (long i = 0; i < places; ++i) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>((start + static_cast<unsigned long>(i)) % static_cast<unsigned long>(places));
    lock.l_len = 1;
    if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return 1;
    if (errno != EAGAIN && errno != EACCES) return -1;
  }
  return 0;
}

// A lock on the whole file: granted only when no other holds a place in it.
bool Alone(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// The last session from an address holds its file whole for the moment it
// takes to remove it: a place refused then is only waited for.
bool HeldWhole(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_len = 1;
  return fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK && lock.l_len == 0;
}

}  // namespace

SessionSlots::~SessionSlots() { Release(); }

void SessionSlots::Release() {
  // Removed only while no place in it is held; whoever opened it before and
  // locks a place after finds it unlinked and opens the new one.
  if (addressFd_ >= 0 && Alone(addressFd_)) unlinkat(directoryFd_, addressFile_, 0);
  for (int* fd : {&addressFd_, &allFd_, &directoryFd_}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

SlotOutcome SessionSlots::Take(const char* directory, std::string_view address, long perAddress, long inAll) {
  directoryFd_ = open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directoryFd_ < 0) return SlotOutcome::Fault;
  if (address.empty()) address = "unknown";
  std::snprintf(addressFile_, sizeof addressFile_, "from-%.*s", static_cast<int>(address.size()), address.data());
  // Not close-on-exec: the program holds the places too (see the header).
  allFd_ = openat(directoryFd_, "all", O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
  if (allFd_ < 0) return SlotOutcome::Fault;
  int byAddress = -1;
  for (int attempt = 0; attempt < 8; ++attempt) {
    addressFd_ = openat(directoryFd_, addressFile_, O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
    if (addressFd_ < 0) return SlotOutcome::Fault;
    byAddress = LockOnePlace(addressFd_, perAddress);
    struct stat status {};
    const bool removing = byAddress == 0 && HeldWhole(addressFd_);
    if (!removing && (byAddress < 0 || (fstat(addressFd_, &status) == 0 && status.st_nlink > 0))) break;
    close(addressFd_);  // removed by the last holder meanwhile: its places count no more
    addressFd_ = -1;
    if (removing) usleep(1000);
  }
  if (byAddress <= 0) return byAddress == 0 ? SlotOutcome::AddressFull : SlotOutcome::Fault;
  const int overAll = LockOnePlace(allFd_, inAll);
  if (overAll <= 0) return overAll == 0 ? SlotOutcome::AllFull : SlotOutcome::Fault;
  return SlotOutcome::Taken;
}

}  // namespace session
