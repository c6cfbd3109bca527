// The one decimal writer: no locale, no allocation, safe in a signal
// handler (the emergency restore formats colours with it).
#pragma once

#include <cstddef>

namespace console::terminal {

inline constexpr std::size_t kMaxDecimalDigits = 10;

// Writes `value` in decimal to `out` (room for kMaxDecimalDigits); returns
// the count.
constexpr std::size_t WriteDecimal(unsigned value, char* out) {
  char reversed[kMaxDecimalDigits] = {};
  std::size_t count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  for (std::size_t i = 0; i < count; ++i) out[i] = reversed[count - 1 - i];
  return count;
}

// The length WriteDecimal gives.
constexpr int DecimalDigits(unsigned value) {
  int digits = 1;
  while (value >= 10) {
    value /= 10;
    ++digits;
  }
  return digits;
}

}  // namespace console::terminal
