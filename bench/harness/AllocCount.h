#pragma once
#include <cstdint>

namespace gb::bench {

// Heap allocations of the whole process (every thread), counted by the replaced global
// operator new of the programs that link the harness.
class AllocCount {
 public:
  static uint64_t total();  // allocations since the program started
  // While watching, with GB_BENCH_ALLOC_TRACE set, each allocation prints its call stack to
  // stderr: how a stray allocation on the frame path is found.
  static void watch(bool on);
};

}  // namespace gb::bench
