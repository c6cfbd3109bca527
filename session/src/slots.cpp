#include "session/slots.h"

#include <fcntl.h>
#include <sys/random.h>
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

}  // namespace

SessionSlots::~SessionSlots() {
  if (addressFd_ >= 0) close(addressFd_);
  if (allFd_ >= 0) close(allFd_);
}

SlotOutcome SessionSlots::Take(const char* directory, std::string_view address, long perAddress, long inAll) {
  const int dir = open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return SlotOutcome::Fault;
  char name[64];
  if (address.empty()) address = "unknown";
  std::snprintf(name, sizeof name, "from-%.*s", static_cast<int>(address.size()), address.data());
  // Not close-on-exec: the program holds the places too (see the header).
  addressFd_ = openat(dir, name, O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
  allFd_ = openat(dir, "all", O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
  const int openFailure = errno;
  close(dir);
  if (addressFd_ < 0 || allFd_ < 0) {
    errno = openFailure;
    return SlotOutcome::Fault;
  }
  const int byAddress = LockOnePlace(addressFd_, perAddress);
  if (byAddress <= 0) return byAddress == 0 ? SlotOutcome::AddressFull : SlotOutcome::Fault;
  const int overAll = LockOnePlace(allFd_, inAll);
  if (overAll <= 0) return overAll == 0 ? SlotOutcome::AllFull : SlotOutcome::Fault;
  return SlotOutcome::Taken;
}

}  // namespace session
