// Counting live sessions without a count that could go stale: each session
// holds a lock on one byte of the file for all sessions and one byte of
// its client address's file (open file description locks). The kernel lets
// go of a lock when the last process holding it ends, however it ends, so
// a killed session never keeps its place. The program inherits the
// descriptors: a place is held while either process lives.
#pragma once

#include <string_view>

namespace session {

enum class SlotOutcome { Taken, AddressFull, AllFull, Fault };

class SessionSlots {
 public:
  SessionSlots() = default;
  ~SessionSlots();
  SessionSlots(const SessionSlots&) = delete;
  SessionSlots& operator=(const SessionSlots&) = delete;

  // Takes a place for `address` (empty: "unknown") among `perAddress`, and
  // one among `inAll`. On Fault, errno tells why.
  SlotOutcome Take(const char* directory, std::string_view address, long perAddress, long inAll);
  // Gives the places back; the address's file goes too when no other
  // session holds a place in it, so files do not pile up address by address.
  void Release();

 private:
  int directoryFd_ = -1;
  int addressFd_ = -1;
  int allFd_ = -1;
  char addressFile_[64] = {};
};

}  // namespace session
