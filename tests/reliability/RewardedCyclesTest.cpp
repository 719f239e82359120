// Rewarded videos shown again and again through the ad controller, their notifications coming
// from the ad network's worker thread: every outcome reaches its requester once, on the main
// loop. Built with -DGB_SANITIZE=thread this is the run that must report no race.
#include <gtest/gtest.h>

#include <thread>

#include "ads/AdmobController.h"
#include "helpers/SceneFixture.h"
#include "platform/adnet/AdNetwork.h"
#include "platform/adnet/SdkClock.h"
#include "platform/device/Clock.h"
#include "platform/scene/SceneLoader.h"
#include "platform/store/KeyValueStore.h"

namespace gb::test {
namespace {

constexpr int kCycles = 10000;
constexpr double kLoad = 0.02, kVideo = 0.05;  // seconds: short, so that a cycle takes a few frames

class RewardedCyclesTest : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    KeyValueStore::setCurrent(KeyValueStore::inMemory());
    network.emplace(AdSimulation{&clock, SdkTiming::Virtual, AdFill::Always, kLoad, kVideo});
    loop.reset();
    scene.reset();  // the fixture's empty scene goes first, with its statics
    scene = SceneLoader::loadText(R"({"name": "ads", "nodes": [{"name": "Ads", "components": [
        {"type": "AdmobController", "bannerId": "banner-unit", "interId": "inter-unit", "rewardId": "reward-unit",
         "testDevice": "0123456789ABCDEF0123456789ABCDEF"}]}]})",
                                  "ads.json");
    loop = std::make_unique<FrameLoop>(*scene);
    loop->timeHooks.push_back([this] {
      clock.set(Time::realTime());
      network->advanceTo(Time::realTime());
    });
  }
  void TearDown() override {
    SceneFixture::TearDown();  // the scene goes before the network
    network.reset();
  }
  // Frames until `done` holds, at most `limit` of them; whether it came to hold.
  template <class F>
  bool framesUntil(F done, int limit = 600) {
    for (int i = 0; i < limit && !done(); ++i) frames(1);
    return done();
  }

  ManualSdkClock clock;  // first: the network waits on it
  std::optional<AdNetwork> network;
};

TEST_F(RewardedCyclesTest, EveryOutcomeReachesItsRequesterOnceOnTheMainLoop) {
  const std::thread::id main = std::this_thread::get_id();
  for (int i = 0; i < kCycles; ++i) {
    ASSERT_TRUE(framesUntil([] { return AdmobController::isRewardLoaded(); })) << "cycle " << i << ": no video loaded";
    std::vector<ShowResult> got;
    bool offMain = false;
    AdmobController::ShowReward([&](ShowResult r) {
      got.push_back(r);
      offMain = offMain || std::this_thread::get_id() != main;
    });
    // Three ways to watch: to the end at once, closed early, or the countdown left to run out.
    ShowResult expected = ShowResult::Finished;
    switch (i % 3) {
      case 0: ASSERT_TRUE(network->finishNow()); break;
      case 1:
        frames(1);
        ASSERT_TRUE(network->closeNow());
        expected = ShowResult::Skipped;
        break;
      case 2:
        seconds(kVideo + 0.02);
        ASSERT_TRUE(network->closeNow());
        break;
    }
    ASSERT_TRUE(framesUntil([&] { return !got.empty(); }, 10)) << "cycle " << i << ": no outcome";
    frames(1);
    ASSERT_EQ(got, std::vector<ShowResult>{expected}) << "cycle " << i;
    ASSERT_FALSE(offMain) << "cycle " << i;
  }
  EXPECT_EQ(network->counts().rewardedShows, kCycles);
}

}  // namespace
}  // namespace gb::test
