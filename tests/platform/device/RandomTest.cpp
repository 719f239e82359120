/*
 * Seeds the shared static generator and checks that a seed fixes the whole sequence across three
 * kinds of draw, that integers exclude their upper end, and that floats may touch both ends. Each
 * test seeds first, so neither depends on what ran before it.
 */
#include "platform/device/Random.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <vector>

namespace gb {
namespace {

std::vector<float> draws(uint64_t seed) {
  Random::seed(seed);
  std::vector<float> out;
  // Interleaving the kinds puts their order into the comparison too: 50 rounds give 150 values.
  for (int i = 0; i < 50; ++i) {
    out.push_back(float(Random::rangeInt(-5, 5)));
    out.push_back(Random::rangeFloat(1, 3));
    out.push_back(Random::value01());
  }
  return out;
}

TEST(RandomTest, SameSeedSameSequenceOtherSeedOtherSequence) {
  EXPECT_EQ(draws(7), draws(7));
  EXPECT_NE(draws(7), draws(8));
}

TEST(RandomTest, StaysInsideItsRangesAndReachesEveryInteger) {
  Random::seed(1);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    int v = Random::rangeInt(-2, 3);
    ASSERT_GE(v, -2);
    ASSERT_LT(v, 3);
    seen.insert(v);
    float f = Random::rangeFloat(1, 3);
    ASSERT_GE(f, 1.0f);
    ASSERT_LE(f, 3.0f);
    float g = Random::rangeFloat(3, 1);  // ends in either order
    ASSERT_GE(g, 1.0f);
    ASSERT_LE(g, 3.0f);
    float u = Random::value01();
    ASSERT_GE(u, 0.0f);
    ASSERT_LE(u, 1.0f);
  }
  EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
  EXPECT_EQ(Random::rangeInt(4, 4), 4);  // empty range
  EXPECT_EQ(Random::rangeInt(4, 1), 4);
  EXPECT_EQ(Random::rangeFloat(2, 2), 2.0f);
  // The distance from min to max does not fit in an int, so a width computed in int would overflow
  // here.
  int wide = Random::rangeInt(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  EXPECT_LT(wide, std::numeric_limits<int>::max());
}

}  // namespace
}  // namespace gb
