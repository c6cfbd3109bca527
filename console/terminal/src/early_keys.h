// Keys that arrive before the program waits for any: typed while the start
// awaits the terminal's colour replies. Kept in order, with Ctrl-C among
// them, and handed over at the first wait.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "console/backend.h"
#include "console/keyboard_buffer.h"

namespace console::terminal {

// The most bytes one read of the terminal takes.
inline constexpr std::size_t kTtyReadSize = 256;

class EarlyKeys {
 public:
  // As much as the keyboard buffer takes: nothing typed ahead is lost
  // before the program could have held it.
  static constexpr std::size_t kCapacity = KeyboardBuffer::kCapacity;
  // The most events one read may bring (a byte can decode to two, a
  // pending Esc settled first to three more): the wait for replies stops
  // reading before it could overflow the store, and the rest waits in the
  // terminal until the program reads it.
  static constexpr std::size_t kOneRead = 2 * kTtyReadSize + 3;

  void Key(std::uint8_t dosByte) { Keep(dosByte); }
  void Break() { Keep(kBreak); }
  bool Empty() const { return count_ == 0; }
  bool NearlyFull() const { return count_ + kOneRead > kCapacity; }
  bool HoldsBreak() const;
  // Hands every kept key to `sink`, in order; true when there was any.
  bool DeliverTo(InputSink& sink);

 private:
  static constexpr std::int16_t kBreak = -1;
  void Keep(std::int16_t event) {
    if (count_ < kCapacity) events_[count_++] = event;
  }

  std::array<std::int16_t, kCapacity> events_{};
  std::size_t count_ = 0;
};

}  // namespace console::terminal
