/*
 * Checks what AdOverlayView reports and draws while a simulated video ad from either network is on
 * screen. The fixture moves one manual clock and both networks together, so a test chooses the
 * exact moment at which it asks the view. The same sequence then runs for each network: idle,
 * showing, counting down, reward earned, closed.
 */
#include "platform/backend/AdOverlayView.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "platform/adnet/AdNetwork.h"
#include "platform/adnet/RewardedVideoAd.h"
#include "platform/adnet/SdkClock.h"
#include "platform/adnet/VideoAdNetwork.h"
#include "platform/device/Log.h"

namespace gb {
namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();

// Both networks on one virtual clock; loads take 1 s, videos 5 s.
class AdOverlayViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::setEcho(false);
    primary.emplace(AdSimulation{&clock, SdkTiming::Virtual, AdFill::Always, 1.0, 5.0});
    second.emplace(AdSimulation{&clock, SdkTiming::Virtual, AdFill::Always, 1.0, 5.0});
    // The load is requested at time 0 and takes 1 s, so moving to 1 has the rewarded video ready
    // before a test starts.
    RewardedVideoAd::instance().loadAd(AdRequest::Builder().build(), "reward-unit");
    at(1);
  }
  void TearDown() override {
    second.reset();
    primary.reset();
    Log::setEcho(true);
  }
  // The clock is set before the networks advance, so that they and the clock agree on the time.
  void at(double t) {
    clock.set(t);
    primary->advanceTo(t);
    second->advanceTo(t);
  }

  // Declared before the networks, which keep a pointer to it, so it is destroyed after them.
  ManualSdkClock clock;
  std::optional<AdNetwork> primary;
  std::optional<VideoAdNetwork> second;
  AdOverlayView view;
};

// The countdown shows whole seconds: the window sleeps until the next one, and not at all once
// the reward is earned.
TEST_F(AdOverlayViewTest, ACountdownAsksForAFrameAtEachWholeSecondAndCoversTheScreen) {
  for (bool fromSecond : {false, true}) {
    SCOPED_TRACE(fromSecond ? "the second network's video" : "the rewarded video");
    double start = clock.now();
    EXPECT_EQ(view.secondsUntilChange(), kNever);
    EXPECT_FALSE(view.overlayCoversScreen());
    if (fromSecond) second->show("rewardedVideo", {});
    else RewardedVideoAd::instance().show();
    EXPECT_TRUE(view.overlayCoversScreen());
    struct Step {
      double at, expected;
    };
    // With a 5 s video, 0.3 s in leaves 4.7 s, and the display next changes at 4, 0.7 s later.
    // Exactly on a whole second the answer is a full 1, not 0. From 5 s on nothing more changes,
    // though the ad stays open until it is closed.
    for (Step s : {Step{0, 1}, Step{0.3, 0.7}, Step{1, 1}, Step{4.9, 0.1}, Step{5, kNever}, Step{7, kNever}}) {
      at(start + s.at);
      double until = view.secondsUntilChange();
      // Infinity needs an exact comparison: the difference of two infinities is not a number and
      // would fail any tolerance.
      if (s.expected == kNever) EXPECT_EQ(until, kNever) << s.at << " s in";
      else EXPECT_NEAR(until, s.expected, 1e-9) << s.at << " s in";
    }
    DrawList list;
    view.drawOverlay(list, {1080, 1920});
    // Stops the test here if there are too few vertices, since the lines below index up to 2;
    // vertices 0 and 2 are opposite corners of the first rectangle.
    ASSERT_GE(list.vertices().size(), 4u);
    EXPECT_EQ(list.vertices()[0].position, (Vec2{0, 0}));
    EXPECT_EQ(list.vertices()[2].position, (Vec2{1080, 1920}));
    EXPECT_EQ(list.vertices()[0].color.a, 255) << "what covers the screen paints it opaque";
    EXPECT_TRUE(fromSecond ? second->closeNow() : primary->closeNow());
    EXPECT_FALSE(view.overlayCoversScreen());
    at(clock.now() + 1.1);  // the next video loads
  }
}

}  // namespace
}  // namespace gb
