#include "platform/device/FreedMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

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
