#include "platform/device/Random.h"

#include <algorithm>
#include <mutex>
#include <random>

namespace gb {
namespace {
std::mutex gMutex;
std::mt19937_64 gEngine{5489u};  // the engine's standard default until the app seeds it

uint64_t draw() {
  std::lock_guard lock(gMutex);
  return gEngine();
}

// [0, 1] with both ends reachable: 53 random bits over 2^53 - 1.
double unit() { return double(draw() >> 11) * (1.0 / double((uint64_t(1) << 53) - 1)); }
}  // namespace

void Random::seed(uint64_t seed) {
  std::lock_guard lock(gMutex);
  gEngine.seed(seed);
}

uint64_t Random::nextRaw() { return draw(); }

int Random::rangeInt(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  uint64_t span = uint64_t(int64_t(maxExclusive) - int64_t(min));
  // Rejecting the top partial block keeps every value equally likely.
  uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  uint64_t r;
  do r = draw();
  while (r >= limit);
  return int(int64_t(min) + int64_t(r % span));
}

float Random::rangeFloat(float min, float max) {
  double v = double(min) + (double(max) - double(min)) * unit();
  float lo = std::min(min, max), hi = std::max(min, max);
  return std::clamp(float(v), lo, hi);  // float rounding must not step outside the ends
}

float Random::value01() { return float(unit()); }

}  // namespace gb
