/*
 * Replaces the program's global new and delete, so that allocations made through them raise one
 * counter shared by all threads. The plain forms meet in allocate and the aligned ones in
 * allocateAligned; both take memory from the C heap, which is why each delete can simply call
 * free. A caller reads the total before and after a stretch of work and takes the difference.
 */
#include "harness/AllocCount.h"

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace gb::bench {
namespace {
std::atomic<uint64_t> gAllocs{0};
std::atomic<bool> gWatching{false};
bool gTrace = false;
// Set while this thread prints, so that an allocation made by the printing cannot start another
// trace inside it.
thread_local bool tTracing = false;

void trace() {
  if (!gWatching.load(std::memory_order_relaxed) || !gTrace || tTracing) return;
  tTracing = true;
  void* frames[32];
  int n = backtrace(frames, 32);
  static const char kHead[] = "bench: an allocation in a measured frame:\n";
  (void)!write(2, kHead, sizeof kHead - 1);
  backtrace_symbols_fd(frames, n, 2);
  tTracing = false;
}

void* allocate(std::size_t size) {
  gAllocs.fetch_add(1, std::memory_order_relaxed);
  trace();
  // malloc may answer a request for zero bytes with null, which new must not return.
  if (size == 0) size = 1;
  for (;;) {
    if (void* p = std::malloc(size)) return p;
    std::new_handler h = std::get_new_handler();
    if (!h) throw std::bad_alloc();
    // The handler may free memory or throw, so malloc is tried again after it returns.
    h();
  }
}

void* allocateAligned(std::size_t size, std::align_val_t align) {
  gAllocs.fetch_add(1, std::memory_order_relaxed);
  std::size_t a = std::size_t(align);
  // Rounds up to a multiple of the alignment: 100 bytes at 64 become 163 / 64 * 64 = 128. A size
  // of zero stays zero, and then one whole alignment unit is requested.
  std::size_t rounded = (size + a - 1) / a * a;
  if (void* p = std::aligned_alloc(a, rounded ? rounded : a)) return p;
  throw std::bad_alloc();
}
}  // namespace

uint64_t AllocCount::total() { return gAllocs.load(std::memory_order_relaxed); }

void AllocCount::watch(bool on) {
  if (on && !gTrace && std::getenv("GB_BENCH_ALLOC_TRACE")) {
    void* warm[1];
    backtrace(warm, 1);  // its first call loads the unwinder, which allocates
    gTrace = true;
  }
  gWatching.store(on, std::memory_order_relaxed);
}

}  // namespace gb::bench

using gb::bench::allocate;
using gb::bench::allocateAligned;

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return allocate(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return allocate(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t n, std::align_val_t a) { return allocateAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return allocateAligned(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
