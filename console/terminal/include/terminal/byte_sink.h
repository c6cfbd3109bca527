// Where terminal output goes: the terminal itself, or a counter or a
// terminal emulator in tests and benchmarks.
#pragma once

#include <cstddef>

namespace console::terminal {

class ByteSink {
 public:
  virtual void Write(const char* bytes, std::size_t count) = 0;
 protected:
  ~ByteSink() = default;
};

}  // namespace console::terminal
