// The calling thread's CPU time, for timing one frame's render, and what
// the timing itself costs.
#pragma once

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace bench {

inline std::int64_t ThreadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

inline std::int64_t Median(std::vector<std::int64_t> values) {
  if (values.empty()) return 0;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

// The median of an empty timed region (two reads back to back) on this
// thread. The thread's CPU clock is a system call, not a vDSO read: a few
// hundred ns, which every timed frame carries once and which would weigh
// most on the smallest frames.
inline constexpr int kTimerOverheadSamples = 20001;
inline std::int64_t TimerOverheadNs(int samples) {
  std::vector<std::int64_t> empty(static_cast<std::size_t>(samples));
  for (std::int64_t& spent : empty) {
    const std::int64_t t0 = ThreadCpuNs();
    spent = ThreadCpuNs() - t0;
  }
  return Median(std::move(empty));
}

// The mean of timed regions with the timer's own cost taken off.
inline std::int64_t NetMean(const std::vector<std::int64_t>& values, std::int64_t overhead) {
  if (values.empty()) return 0;
  std::int64_t sum = 0;
  for (std::int64_t value : values) sum += value;
  return std::max<std::int64_t>(0, sum / static_cast<std::int64_t>(values.size()) - overhead);
}

// The median of timed regions with the timer's own cost taken off.
inline std::int64_t NetMedian(std::vector<std::int64_t> values, std::int64_t overhead) {
  return std::max<std::int64_t>(0, Median(std::move(values)) - overhead);
}

}  // namespace bench
