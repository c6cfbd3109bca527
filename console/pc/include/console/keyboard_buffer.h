// The BIOS type-ahead buffer: a fixed ring of DOS bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace console {

class KeyboardBuffer {
 public:
  static constexpr std::size_t kCapacity = 4096;  // generous: a paste must not be lost

  bool Empty() const { return count_ == 0; }
  std::size_t Size() const { return count_; }
  // Drops the byte when full, as the BIOS beeps and drops a key.
  bool Push(std::uint8_t byte) {
    if (count_ == kCapacity) return false;
    ring_[(head_ + count_) % kCapacity] = byte;
    ++count_;
    return true;
  }
  std::uint8_t Pop() {
    std::uint8_t byte = ring_[head_];
    head_ = (head_ + 1) % kCapacity;
    --count_;
    return byte;
  }
  std::uint8_t Peek() const { return ring_[head_]; }
  void Clear() { head_ = count_ = 0; }

 private:
  std::array<std::uint8_t, kCapacity> ring_{};
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};

}  // namespace console
