// Counts heap allocations (operator new and malloc) while counting is on.
// The overrides live in allocation_counter.cpp and take effect in the
// benchmark binary only.
#pragma once

#include <cstdint>

namespace bench {

void SetAllocationCounting(bool on);
std::uint64_t AllocationCount();  // since the start of the process, while counting was on

// Counting off for the lifetime of the guard (the harness's own work).
class AllocationPause {
 public:
  AllocationPause();
  ~AllocationPause();
  AllocationPause(const AllocationPause&) = delete;
  AllocationPause& operator=(const AllocationPause&) = delete;

 private:
  bool was_;
};

}  // namespace bench
