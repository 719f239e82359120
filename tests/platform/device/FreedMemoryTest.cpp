#include "platform/device/FreedMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace gb {
namespace {

long residentKiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * 4;
}

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// The sanitizers bring an allocator of their own, which neither setting reaches.

// glibc raises its bound for pages of their own to the largest block freed so far: a second
// layer of the whole screen came from the heap then, and its pages stayed after it was freed.
TEST(FreedMemoryTest, ALargeBlockFreedAfterAnotherOneLeavesTheProcess) {
  keepLargeBlocksApart();
  constexpr size_t kBytes = size_t(24) << 20;
  for (int round = 0; round < 2; ++round) {
    long before = residentKiB();
    size_t bytes = kBytes - size_t(round) * (size_t(1) << 20);  // the second below the first
    char* block = static_cast<char*>(std::malloc(bytes));
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, bytes);
    EXPECT_GT(residentKiB() - before, 20 << 10);
    std::free(block);
    EXPECT_LT(residentKiB() - before, 4 << 10) << "round " << round;
  }
}

int arenaCount() {
  char* text = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&text, &size);
  malloc_info(0, out);
  std::fclose(out);
  std::string info(text, size);
  std::free(text);
  int n = 0;
  for (size_t at = info.find("<heap nr="); at != std::string::npos; at = info.find("<heap nr=", at + 1)) ++n;
  return n;
}

// Each thread that allocated got an arena of its own, whose free pages stayed with the process.
TEST(FreedMemoryTest, ThreadsThatAllocateAtOnceShareArenas) {
  keepFewArenas();
  int before = arenaCount();
  constexpr int kThreads = 6;
  std::latch allocated(kThreads), release(1);
  std::vector<void*> blocks(kThreads);  // kept where the compiler cannot drop the allocations
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] {
      blocks[size_t(i)] = std::malloc(1000);
      allocated.count_down();
      release.wait();
    });
  allocated.wait();
  int during = arenaCount();
  release.count_down();
  for (auto& t : threads) t.join();
  for (void* block : blocks) std::free(block);
  EXPECT_LE(during, std::max(before, kArenas));
}

// Many small blocks freed stay with the heap until it is trimmed.
TEST(FreedMemoryTest, SmallBlocksFreedAreHandedBackWhenAsked) {
  std::vector<std::unique_ptr<char[]>> blocks;
  long before = residentKiB();
  for (int i = 0; i < 6000; ++i) {
    blocks.emplace_back(new char[4000]);
    std::memset(blocks.back().get(), 1, 4000);
  }
  auto keep = std::make_unique<char[]>(64);  // above them all: the heap's top cannot simply shrink
  blocks.clear();
  returnFreedMemory();
  EXPECT_LT(residentKiB() - before, 4 << 10);
}
#endif

}  // namespace
}  // namespace gb
