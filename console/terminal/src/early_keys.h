// Keys that arrive before the program waits for any: typed while the start
// awaits the terminal's colour replies. Kept in order, with Ctrl-C among
// them, and handed over at the first wait.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "console/backend.h"

namespace console::terminal {

class EarlyKeys {
 public:
  static constexpr std::size_t kCapacity = 64;
  // What one read of the terminal may bring: the wait for replies stops
  // reading before it could overflow the store.
  static constexpr std::size_t kOneRead = 16;

  void Key(std::uint8_t dosByte) { Keep(dosByte); }
  void Break() { Keep(kBreak); }
  bool Empty() const { return count_ == 0; }
  bool NearlyFull() const { return count_ + kOneRead >= kCapacity; }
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
