#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace gb::bench {

// Empties the processor's caches of whatever ran before, by reading a buffer twice the size of
// the largest cache (64 MiB where the system does not say). Two parts of a frame that are
// compared start cold alike this way, whichever of them ran first: the replay right after the
// drawing would otherwise find much of the same screen and layers still in the cache.
class CacheFlush {
 public:
  CacheFlush();
  void flush();  // reads one byte of every cache line of the buffer
  size_t bytes() const { return buffer_.size(); }

  // Bytes of the largest cache that /sys reports for the first processor, or 0.
  static size_t largestCache();

 private:
  std::vector<uint8_t> buffer_;  // written once, so that every page is backed by memory of its own
};

}  // namespace gb::bench
