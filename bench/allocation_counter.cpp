/*
 * Replaces the C allocation functions and the C++ new and delete operators so that each successful
 * or failed request can be counted while a process-wide flag is on. Plain new reaches the counter
 * through malloc, aligned new notes itself, and AllocationPause switches the flag off for a scope.
 */
#include "bench/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace bench {
namespace {
// Both are initialised at compile time, so an allocation made before any static constructor runs
// finds them ready.
std::atomic<bool> counting{false};
std::atomic<std::uint64_t> count{0};

// Runs inside malloc, so it must not allocate. Relaxed order is enough for a bare tally.
void Note() {
  if (counting.load(std::memory_order_relaxed)) count.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

void SetAllocationCounting(bool on) { counting.store(on); }
std::uint64_t AllocationCount() { return count.load(); }
// Saves the old state, so nested guards work: the inner one restores off, the outer one on.
AllocationPause::AllocationPause() : was_(counting.exchange(false)) {}
AllocationPause::~AllocationPause() { counting.store(was_); }

}  // namespace bench

// glibc's own entry points, so that C code (and the C++ runtime's exception
// allocation) is counted as well. Sanitizer builds bring their own malloc.
#if !defined(__SANITIZE_ADDRESS__)
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* malloc(std::size_t size) {
  bench::Note();
  return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
  bench::Note();
  return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) {
  bench::Note();
  return __libc_realloc(p, size);
}
}
#endif

namespace {
void* CountedNew(std::size_t size) {
#if defined(__SANITIZE_ADDRESS__)
  // Needed only here: in other builds the malloc above notes the request, and a second note would
  // count it twice.
  bench::Note();
#endif
  // malloc(0) may return null, which would look like a failure, so one byte is asked for.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* CountedAlignedNew(std::size_t size, std::align_val_t alignment) {
  bench::Note();
  const auto a = static_cast<std::size_t>(alignment);
  // Rounds the size up to a multiple of the alignment: 20 bytes at 16 become 35 / 16 * 16 = 32.
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return CountedNew(size); }
void* operator new[](std::size_t size) { return CountedNew(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try { return CountedNew(size); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try { return CountedNew(size); } catch (...) { return nullptr; }
}
void* operator new(std::size_t size, std::align_val_t a) { return CountedAlignedNew(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return CountedAlignedNew(size, a); }
// free fits every form of delete, as both malloc and aligned_alloc memory goes back through it.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
