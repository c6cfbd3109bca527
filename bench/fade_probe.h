// The form's palette fade on the real monotonic clock, its frames rendered
// by our renderer into a byte counter.
#pragma once

#include <cstdint>

namespace bench {

struct FadeFigures {
  double wallMs = 0;
  double cpuMs = 0;
  int frames = 0;
  std::uint64_t bytes = 0;
};

FadeFigures ProbeFade();

}  // namespace bench
