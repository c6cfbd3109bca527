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
  // Drops the key when full, as the BIOS beeps and drops a key. An
  // extended key (00h, then its scan code) goes in whole or not at all, so
  // a full buffer never takes the next key for a scan code.
  bool Push(std::uint8_t byte) {
    if (scanCodeNext_) {
      scanCodeNext_ = false;
      if (dropScanCode_) {
        dropScanCode_ = false;
        return false;
      }
    } else if (byte == 0) {
      scanCodeNext_ = true;
      dropScanCode_ = kCapacity - count_ < 2;
      if (dropScanCode_) return false;
    }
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
  bool scanCodeNext_ = false;  // the last byte pushed (or dropped) was an extended key's 00h
  bool dropScanCode_ = false;  // and that 00h found no room for its scan code
};

}  // namespace console
