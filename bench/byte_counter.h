// A terminal that only counts what it is sent.
#pragma once

#include <cstddef>
#include <cstdint>

#include "terminal/byte_sink.h"

namespace bench {

class ByteCounter final : public console::terminal::ByteSink {
 public:
  void Write(const char*, std::size_t count) override {
    bytes_ += count;
    if (count > 0) ++writes_;
  }
  std::uint64_t bytes() const { return bytes_; }
  std::uint64_t writes() const { return writes_; }
  void Reset() { bytes_ = writes_ = 0; }

 private:
  std::uint64_t bytes_ = 0;
  std::uint64_t writes_ = 0;
};

}  // namespace bench
