/*
 * Checks the helpers that depend on chance by seeding the generator twice. The first pass records
 * the draws; after the same seed the helper runs and must give what those draws imply. This also
 * pins how many draws a helper takes, since one more or one fewer would shift the rest of the
 * stream.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "platform/device/Random.h"
#include "platform/scene/Object.h"
#include "support/VLab.h"

namespace gb {
namespace {

constexpr uint64_t kSeed = 20240611;

TEST(VLabRandomTest, MixListSwapsEachIndexWithADrawOverTheWholeList) {
  for (int count : {0, 1, 2, 7}) {
    Random::seed(kSeed);
    std::vector<int> draws;
    for (int i = 0; i < count; ++i) draws.push_back(Random::rangeInt(0, count));
    // The raw value after the recorded draws serves as a marker: the helper must leave the
    // generator at this same point, even for an empty list, which takes no draw.
    uint64_t next = Random::nextRaw();
    std::vector<int> expected(static_cast<size_t>(count));
    std::iota(expected.begin(), expected.end(), 0);
    // The partner comes from the whole list, not just from the part still to be visited, and a
    // draw equal to i leaves the element in place.
    for (int i = 0; i < count; ++i) std::swap(expected[size_t(i)], expected[size_t(draws[size_t(i)])]);

    Random::seed(kSeed);
    std::vector<int> list(static_cast<size_t>(count));
    std::iota(list.begin(), list.end(), 0);
    VLab::mixList(list);
    EXPECT_EQ(list, expected) << count << " elements";
    EXPECT_EQ(Random::nextRaw(), next) << "one draw per index";
  }
}

TEST(VLabRandomTest, RandomElementOfAnEmptyListIsTheEmptyValue) {
  EXPECT_EQ(VLab::randomElement(std::vector<int>{}), 0);
  EXPECT_EQ(VLab::randomElement(std::vector<std::string>{}), "");
  EXPECT_EQ(VLab::randomElement(std::vector<Ref<Object>>{}).get(), nullptr);
}

TEST(VLabRandomTest, RandomElementTakesTheDrawnIndex) {
  const std::vector<std::string> list{"a", "b", "c", "d", "e"};
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    Random::seed(seed);
    size_t i = size_t(Random::rangeInt(0, int(list.size())));
    Random::seed(seed);
    EXPECT_EQ(VLab::randomElement(list), list[i]) << "seed " << seed;
  }
}

TEST(VLabRandomTest, RboolIsTrueWhenTheDrawIsAtMostV) {
  Random::seed(kSeed);
  std::vector<float> draws;
  for (int i = 0; i < 50; ++i) draws.push_back(Random::value01());

  Random::seed(kSeed);
  // One call takes one draw, so each call meets the recorded value as its own limit.
  for (float r : draws) EXPECT_TRUE(VLab::Rbool(r)) << "the draw itself is included";
  Random::seed(kSeed);
  // nextafter gives the closest float below the draw, so the limit is missed by the smallest
  // possible step.
  for (float r : draws) EXPECT_FALSE(VLab::Rbool(std::nextafter(r, -1.0f))) << r;

  Random::seed(kSeed);
  for (int i = 0; i < 1000; ++i) {
    EXPECT_TRUE(VLab::Rbool(1));
    EXPECT_FALSE(VLab::Rbool(0));  // only a draw of exactly 0 would pass
  }
}

}  // namespace
}  // namespace gb
