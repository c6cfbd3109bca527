// The input of a harness that checks a reader gives the same result
// however its bytes are split into two reads: the first two bytes choose
// where, the rest are the bytes read.
#pragma once

#include <cstddef>
#include <cstdint>

struct SplitInput {
  bool ok = false;          // at least the two choosing bytes
  const std::uint8_t* bytes = nullptr;
  std::size_t size = 0;
  std::size_t split = 0;    // the first read's length, 0 to size
};

inline SplitInput ReadSplitInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return {};
  const std::size_t choice = data[0] | data[1] << 8;
  return {true, data + 2, size - 2, choice % (size - 1)};
}
