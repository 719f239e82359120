/*
 * Drives a simulated rewarded-video network through load, show, countdown and close, and checks
 * the result that comes back from a show. A test calls start() to build the network, then at() to
 * move the clock and the network on together. recording() supplies the callback that collects
 * results and delivered() reads them back; because the callback runs on another thread, both lock
 * the same mutex.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/Error.h"
#include "platform/adnet/VideoAdNetwork.h"
#include "platform/device/Log.h"

namespace gb {
namespace {

constexpr const char* kPlacement = "rewardedVideo";

class VideoAdNetworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::clear();
    Log::setEcho(false);
  }
  void TearDown() override {
    network.reset();
    Log::setEcho(true);
  }

  void start(AdFill fill = AdFill::Always) {
    // With these numbers a load takes 1 second and a video runs for 5.
    network.emplace(AdSimulation{&clock, SdkTiming::Virtual, fill, 1.0, 5.0});
  }
  // Takes an absolute time, not a step. The tests read delivered() straight afterwards, so results
  // due by t must have arrived when advanceTo() returns.
  void at(double t) {
    clock.set(t);
    network->advanceTo(t);
  }
  VideoShowOptions recording() {
    return {[this](VideoShowResult r) {
      std::lock_guard lock(mutex);
      results.push_back(r);
      threads.push_back(std::this_thread::get_id());
    }};
  }
  std::vector<VideoShowResult> delivered() {
    std::lock_guard lock(mutex);
    for (auto id : threads) EXPECT_NE(id, std::this_thread::get_id()) << "a result on the main thread";
    return results;
  }

  ManualSdkClock clock;
  std::mutex mutex;
  std::vector<VideoShowResult> results;
  std::vector<std::thread::id> threads;
  // Declared last, so it is destroyed before the clock it points to and the mutex and vectors its
  // callback uses.
  std::optional<VideoAdNetwork> network;
};

TEST_F(VideoAdNetworkTest, AVideoWatchedToTheEndFinishesAndOneClosedEarlySkips) {
  start();
  EXPECT_FALSE(network->isReady(kPlacement));
  at(1);
  ASSERT_TRUE(network->isReady(kPlacement));

  network->show(kPlacement, recording());
  EXPECT_FALSE(network->isReady(kPlacement));
  auto overlay = network->overlay();
  ASSERT_TRUE(overlay);
  EXPECT_EQ(overlay->kind, AdOverlayKind::SecondVideo);
  EXPECT_DOUBLE_EQ(overlay->secondsLeft, 5.0);
  at(6);
  EXPECT_TRUE(delivered().empty());  // the result comes with the close
  // Shown at 1 with 5 seconds to run, the video is over at 6, so this press counts as Finished.
  EXPECT_TRUE(network->pointerDown(kCloseButton.x + 0.01f, kCloseButton.y + 0.01f));
  at(6.1);
  EXPECT_EQ(delivered(), std::vector<VideoShowResult>{VideoShowResult::Finished});

  EXPECT_FALSE(network->isReady(kPlacement));  // loads again after the show
  at(7.1);
  ASSERT_TRUE(network->isReady(kPlacement));
  network->show(kPlacement, recording());
  at(8);
  network->closeNow();
  // The second show began at 7.1 and was closed 0.9 seconds in. Running past 12.1, where it would
  // have ended, shows that no second result follows.
  at(20);
  EXPECT_EQ(delivered(), (std::vector<VideoShowResult>{VideoShowResult::Finished, VideoShowResult::Skipped}));
  EXPECT_EQ(network->shows(), 2);
}

TEST_F(VideoAdNetworkTest, ShowingWhatIsNotReadyFailsOnTheWorker) {
  start(AdFill::Never);
  at(30);
  EXPECT_FALSE(network->isReady(kPlacement));
  network->show(kPlacement, recording());
  network->show("other", recording());
  EXPECT_TRUE(delivered().empty());
  at(30.1);
  EXPECT_EQ(delivered(), (std::vector<VideoShowResult>{VideoShowResult::Failed, VideoShowResult::Failed}));
  EXPECT_FALSE(network->overlay());
  EXPECT_EQ(network->shows(), 0);

  network->setFill(AdFill::Always);  // the stalled load starts over
  // The fill changed at 30.1, and a fresh load takes 1 second.
  at(31.1);
  EXPECT_TRUE(network->isReady(kPlacement));
}

TEST_F(VideoAdNetworkTest, FinishNowEndsTheCountdownAtOnce) {
  start();
  at(1);
  network->show(kPlacement, recording());
  network->finishNow();
  // Far short of the 5 seconds the video would need by itself.
  at(1.1);
  EXPECT_EQ(delivered(), std::vector<VideoShowResult>{VideoShowResult::Finished});
}

}  // namespace
}  // namespace gb
