#include "platform/backend/sdl/FramePacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace gb {
namespace {

// Frames ready at the given times (seconds); returns when each was presented.
std::vector<double> present(FramePacer& p, const std::vector<double>& ready) {
  std::vector<double> at;
  double busyUntil = 0;  // a frame cannot be ready before the last present
  for (double r : ready) {
    double t = std::max(r, busyUntil);
    t += p.delayBeforePresent(t);
    at.push_back(t);
    busyUntil = t;
  }
  return at;
}

TEST(FramePacerTest, QuickFramesArePresentedOneRefreshApart) {
  struct Case {
    double hz, interval;
  };
  for (Case c : {Case{60, 1.0 / 60}, Case{0, 1.0 / 60}, Case{-5, 1.0 / 60}, Case{120, 1.0 / 120}}) {
    FramePacer p(c.hz, false);
    EXPECT_TRUE(p.pacing());
    auto at = present(p, {1.0, 1.001, 1.002, 1.003});
    for (size_t i = 1; i < at.size(); ++i) EXPECT_NEAR(at[i] - at[i - 1], c.interval, 1e-9) << c.hz << " Hz, frame " << i;
  }
}

TEST(FramePacerTest, ALateFrameGoesAtOnceAndNoBurstFollowsIt) {
  FramePacer p(60, false);
  const double I = p.interval();
  // The third frame takes three refreshes; the ones after it resume the pace from it.
  auto at = present(p, {0, 0.001, 0.1, 0.1, 0.1});
  EXPECT_DOUBLE_EQ(at[1], I);
  EXPECT_DOUBLE_EQ(at[2], 0.1);
  EXPECT_NEAR(at[3], 0.1 + I, 1e-12);
  EXPECT_NEAR(at[4], 0.1 + 2 * I, 1e-12);
  // A wait for input of seconds: the frame after it goes at once.
  EXPECT_EQ(p.delayBeforePresent(5), 0);
}

TEST(FramePacerTest, ARendererThatWaitsIsTrustedUntilItsPresentsComeBackQuick) {
  FramePacer p(60, true);
  const double I = p.interval();
  double t = 0;
  for (int i = 0; i < 30; ++i, t += I) EXPECT_EQ(p.delayBeforePresent(t), 0) << "a paced renderer, frame " << i;
  EXPECT_FALSE(p.pacing());
  // A vsync that is not honoured: presents return at once (the first quick one comes a refresh
  // after the last paced one).
  for (int i = 0; i <= FramePacer::kQuickPresentsToDistrust; ++i, t += 0.001) EXPECT_EQ(p.delayBeforePresent(t), 0);
  EXPECT_TRUE(p.pacing());
  EXPECT_GT(p.delayBeforePresent(t), I * 0.9);
}

}  // namespace
}  // namespace gb
