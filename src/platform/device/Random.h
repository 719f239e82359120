#pragma once
#include <cstdint>

namespace gb {

// The app's one source of random numbers. Deterministic for a seed on every standard library:
// the mapping from raw 64-bit draws to ranges is our own. Safe to call from any thread.
class Random {
 public:
  static void seed(uint64_t seed);
  static int rangeInt(int min, int maxExclusive);  // min when the range is empty
  static float rangeFloat(float min, float max);   // both ends included; order of ends free
  static float value01();                          // [0, 1], both ends included
  static uint64_t nextRaw();                       // one raw draw, for derived streams
};

}  // namespace gb
