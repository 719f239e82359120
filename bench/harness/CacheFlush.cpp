#include "harness/CacheFlush.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <string>

namespace gb::bench {
namespace {
constexpr size_t kLine = 64;
constexpr size_t kFallback = size_t(32) << 20;

// "32768K" and the like, as /sys writes a cache's size.
size_t parseSize(const std::string& text) {
  size_t n = 0, i = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) n = n * 10 + size_t(text[i] - '0');
  if (i < text.size() && (text[i] == 'K' || text[i] == 'k')) n <<= 10;
  else if (i < text.size() && (text[i] == 'M' || text[i] == 'm')) n <<= 20;
  return n;
}
}  // namespace

size_t CacheFlush::largestCache() {
  size_t largest = 0;
  for (int index = 0; index < 8; ++index) {
    std::ifstream in("/sys/devices/system/cpu/cpu0/cache/index" + std::to_string(index) + "/size");
    std::string text;
    if (!(in >> text)) continue;
    largest = std::max(largest, parseSize(text));
  }
  return largest;
}

CacheFlush::CacheFlush() {
  size_t cache = largestCache();
  buffer_.assign(2 * (cache ? cache : kFallback), 1);
}

void CacheFlush::flush() {
  uint8_t sum = 0;
  for (size_t i = 0; i < buffer_.size(); i += kLine) sum += buffer_[i];
  buffer_[0] = sum;  // what was read is used, so the reads cannot be left out
}

}  // namespace gb::bench
