/*
 * Runs the ad controller against simulated networks on virtual time, where a load takes 1 s and a
 * video 5 s. The tests load the ads scene, drive it with frames and seconds, and compare the
 * network's records of loads, overlays and shows with the controller's own fields. The networks
 * advance from a hook in the frame loop, so nothing loads or runs out until frames are run.
 * Several tests emit the SDK's events from another thread to check that their effects wait for the
 * main loop.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "ads/AdsFixture.h"
#include "platform/rx/MainLoopQueue.h"
#include "platform/rx/Timers.h"
#include "platform/scene/FrameDemand.h"

namespace gb {
namespace {

// untilReal steps whole frames and may end slightly past t; its 1e-9 keeps rounding in the clock
// from costing one frame more.
class AdmobControllerTest : public test::AdsFixture {
 protected:
  // Frames until real time reaches t.
  void untilReal(double t) {
    while (Time::realTime() + 1e-9 < t) frames(1);
  }
  // Each delivery is appended, so comparing the whole vector checks both the outcome and that it
  // came once.
  AdmobController::Callback collect() {
    return [this](ShowResult r) { results.push_back(r); };
  }
  std::vector<ShowResult> results;
};

TEST_F(AdmobControllerTest, StartUpLoadsBannerInterstitialAndRewardedVideoWithTheTwoTestDevices) {
  start();
  EXPECT_EQ(AdmobController::instance.get(), &controller());
  frames(1);
  // The controller starts in the first frame, and its three requests are compared by position, so
  // their order counts too.
  auto loads = primary->loads();
  ASSERT_EQ(loads.size(), 3u);
  std::vector<std::pair<AdFormat, std::string>> expected{
      {AdFormat::Banner, "banner-unit"}, {AdFormat::Interstitial, "inter-unit"}, {AdFormat::RewardedVideo, "reward-unit"}};
  for (size_t i = 0; i < loads.size(); ++i) {
    EXPECT_EQ(loads[i].format, expected[i].first) << i;
    EXPECT_EQ(loads[i].unitId, expected[i].second) << i;
    EXPECT_EQ(loads[i].testDevices, (std::vector<std::string>{AdRequest::kTestDeviceEmulator, kTestDevice})) << i;
  }
  // The extra 0.1 s carries the clock safely past the 1 s load; the same margin is used
  // throughout.
  seconds(kLoad + 0.1);
  auto overlays = primary->overlays();
  ASSERT_EQ(overlays.size(), 1u);
  EXPECT_EQ(overlays[0].kind, AdOverlayKind::Banner);
  EXPECT_EQ(overlays[0].area.y, 0);  // at the bottom
  EXPECT_TRUE(AdmobController::isRewardLoaded());
  EXPECT_FALSE(Log::contains("testDevice"));
}

TEST_F(AdmobControllerTest, ASecondControllerRemovesItsOwnNodeAndTheFirstStaysInCharge) {
  start();
  frames(1);
  Node* extra = scene->createNode("MoreAds");
  extra->addComponent<AdmobController>();
  // The node is inactive as soon as the component is added, but it is still in the scene until the
  // next frame has run.
  EXPECT_FALSE(extra->activeSelf());
  frames(1);
  EXPECT_EQ(scene->find("/MoreAds"), nullptr);
  EXPECT_EQ(AdmobController::instance.get(), &controller());
  EXPECT_EQ(primary->loads().size(), 3u);  // the second one requested nothing
}

TEST_F(AdmobControllerTest, WithoutANetworkTheStartUpLogsAndScreenChangesAndRewardsStillWork) {
  // Calling load instead of start leaves both networks uncreated. For that reason fullScreen() is
  // not used here: it reads both of them.
  load(sceneJson());
  frames(1);
  EXPECT_TRUE(Log::contains("no ad network is running"));
  AdmobController::SceneLoading();
  EXPECT_FALSE(AdmobController::isRewardLoaded());
  AdmobController::ShowReward(collect());
  frames(1);
  EXPECT_EQ(results, std::vector<ShowResult>{ShowResult::Failed});
}

TEST_F(AdmobControllerTest, ScreenChangesShowOneInterstitialPerRealTimeCoolDown) {
  start();
  frames(1);
  AdmobController::SceneLoading();  // nothing loaded yet: nothing shown, no cool-down
  EXPECT_FALSE(fullScreen());
  // `timeout` is true while an interstitial may be shown and false during the cool-down.
  EXPECT_TRUE(controller().timeout);

  seconds(kLoad + 0.1);
  AdmobController::SceneLoading();
  EXPECT_EQ(fullScreen(), AdOverlayKind::Interstitial);
  EXPECT_FALSE(controller().timeout);
  // The scene sets timeoutAds to 20, so the cool-down should end at shownAt + 20.
  double shownAt = Time::realTime();
  primary->closeNow();
  seconds(kLoad + 0.1);
  ASSERT_TRUE(controller().interstitial->isLoaded());  // the next one came with the close

  Time::setTimeScale(0);  // the cool-down follows real time
  untilReal(shownAt + 10);
  // If this call at +10 restarted the cool-down, it would end at +30 and the check just after +20
  // would fail.
  AdmobController::SceneLoading();  // during the cool-down: nothing, and no restart of it
  EXPECT_FALSE(fullScreen());
  // The two checks enclose the end: still waiting at 19.95 s, ready at 20.02 s.
  untilReal(shownAt + 20 - 0.05);
  EXPECT_FALSE(controller().timeout);
  untilReal(shownAt + 20 + 0.02);
  EXPECT_TRUE(controller().timeout);
  AdmobController::SceneLoading();
  EXPECT_EQ(fullScreen(), AdOverlayKind::Interstitial);
  EXPECT_EQ(primary->counts().interstitialShows, 2);
}

TEST_F(AdmobControllerTest, AScreenChangeUnderAnotherAdStartsNoCoolDown) {
  start();
  seconds(kLoad + 0.1);
  AdmobController::ShowReward(collect());
  ASSERT_EQ(fullScreen(), AdOverlayKind::RewardedVideo);
  AdmobController::SceneLoading();
  EXPECT_EQ(fullScreen(), AdOverlayKind::RewardedVideo);
  EXPECT_TRUE(controller().timeout);
  EXPECT_EQ(controller().interstitial->onAdClosed().size(), 0u);  // no handler left for an ad never shown
  primary->closeNow();
  frames(1);
  AdmobController::SceneLoading();  // the interstitial kept for this change
  EXPECT_EQ(fullScreen(), AdOverlayKind::Interstitial);
  EXPECT_FALSE(controller().timeout);
  // Counts only the second attempt; the screen change under the video must not have used up the
  // interstitial.
  EXPECT_EQ(primary->counts().interstitialShows, 1);
}

// Started offline: every ad is tried again after 3, 6, 12... seconds, a minute at most, and shows
// once the network fills again. A load that succeeds starts the next failure's delay afresh.
TEST_F(AdmobControllerTest, FailedLoadsAreRetriedWithADoublingDelayUntilFillComesBack) {
  start(AdFill::Never, AdFill::Never);
  // Each attempt takes 1 s to fail, then waits. Requests fall at about 0, 4, 11, 24, 49, 98, 159,
  // 220 and 281 s, so 300 s holds nine of them and eight gaps.
  untilReal(300);
  const std::vector<double> expected{3, 6, 12, 24, 48, 60, 60, 60};
  for (AdFormat format : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::RewardedVideo}) {
    SCOPED_TRACE(int(format));
    std::vector<double> at, gaps;
    for (auto& l : primary->loads())
      if (l.format == format) at.push_back(l.at);
    // Subtracting the load time leaves the delay alone, as in 11 - 4 - 1 = 6; rounding absorbs the
    // frame steps.
    for (size_t i = 1; i < at.size(); ++i) gaps.push_back(std::round(at[i] - at[i - 1] - kLoad));
    EXPECT_EQ(gaps, expected);
  }
  primary->setFill(AdFill::Always);
  // The longest possible wait from here is one full 60 s delay and the load after it.
  untilReal(300 + 60 + kLoad + 0.1);
  EXPECT_TRUE(controller().bannerView->isLoaded());
  EXPECT_TRUE(controller().interstitial->isLoaded());
  ASSERT_TRUE(AdmobController::isRewardLoaded());

  primary->setFill(AdFill::Never);
  AdmobController::ShowReward(collect());
  primary->closeNow();
  frames(2);  // the outcome, and the next video's load, which fails...
  double requested = primary->loads().back().at;
  primary->setFill(AdFill::Always);
  // The load fails at +1 s, is repeated at +4 s and fills at +5 s. A delay carried over from
  // before would still be 60 s, and the video would not be in.
  untilReal(requested + kLoad + 3 + kLoad + 0.1);  // ...and is tried again after 3 s
  EXPECT_TRUE(AdmobController::isRewardLoaded());
}

TEST_F(AdmobControllerTest, TheClosedInterstitialsSuccessorIsRequestedOnTheMainLoop) {
  start();
  seconds(kLoad + 0.1);
  AdmobController::SceneLoading();
  // A copy, so the closed ad can still be examined after the controller has put another in its
  // place.
  InterstitialAd shown = *controller().interstitial;
  ASSERT_EQ(shown.onAdClosed().size(), 1u);
  int before = loadsOf(AdFormat::Interstitial);

  onOtherThread([shown] { shown.onAdClosed().emit(); });
  EXPECT_EQ(shown.onAdClosed().size(), 0u);  // the handler removed itself there
  // The close handler ran on the other thread, yet no request may be made until a frame runs on
  // the main loop.
  EXPECT_EQ(loadsOf(AdFormat::Interstitial), before);
  frames(1);
  EXPECT_EQ(loadsOf(AdFormat::Interstitial), before + 1);
  seconds(kLoad + 0.1);
  EXPECT_TRUE(controller().interstitial->isLoaded());  // a fresh ad in its place
  EXPECT_FALSE(shown.isLoaded());
}

TEST_F(AdmobControllerTest, DelayedShowWaitsRealSeconds) {
  start();
  seconds(kLoad + 0.1);
  // With scaled time stopped, a delay counted in scaled seconds would never end. The checks at 2.9
  // s and 3.1 s enclose the 3 s.
  Time::setTimeScale(0);
  controller().Show(3.0);
  seconds(2.9);
  EXPECT_FALSE(fullScreen());
  seconds(0.2);
  EXPECT_EQ(fullScreen(), AdOverlayKind::Interstitial);
}

TEST_F(AdmobControllerTest, RewardedOutcomes) {
  struct Case {
    const char* name;
    std::function<void()> watch;
    ShowResult expected;
  };
  // The first case outlasts the 5 s countdown and leaves the video up. In the last one both events
  // arrive before the next frame, and the reward decides the outcome although the close came
  // first.
  std::vector<Case> cases{
      {"countdown over, closed later", [this] { seconds(5.1); }, ShowResult::Finished},
      {"closed early", [this] { primary->closeNow(); }, ShowResult::Skipped},
      {"rewarded and closed in one frame", [this] { primary->finishNow(); }, ShowResult::Finished},
      {"closed, then rewarded, in one frame",
       [] {
         onOtherThread([] {
           RewardedVideoAd::instance().onAdClosed().emit();
           RewardedVideoAd::instance().onAdRewarded().emit(Reward{"reward", 1});
         });
       },
       ShowResult::Finished},
  };
  start();
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    results.clear();
    // All cases share one scene, so each waits for the video requested at the end of the case
    // before it.
    seconds(kLoad + 0.1);
    ASSERT_TRUE(AdmobController::isRewardLoaded());
    int loadsBefore = loadsOf(AdFormat::RewardedVideo);
    AdmobController::ShowReward(collect());
    EXPECT_EQ(fullScreen(), AdOverlayKind::RewardedVideo);
    c.watch();
    frames(1);
    EXPECT_EQ(results, std::vector<ShowResult>{c.expected});
    EXPECT_EQ(loadsOf(AdFormat::RewardedVideo), loadsBefore + 1);  // the next video, once
    // Takes down a video that is still up, as after the countdown, so that the next case can show
    // its own.
    primary->closeNow();
    frames(2);
    EXPECT_EQ(results.size(), 1u);  // a late close adds nothing
  }
}

TEST_F(AdmobControllerTest, NothingLoadedFailsExactlyOnceAtTheEndOfThatFrame) {
  start(AdFill::Never);
  frames(1);
  uint64_t endOfFrameSeen = 0, calledIn = 0, deliveredIn = 0;
  Subscription ends = FrameEvents::endOfFrame().subscribe([&](const Unit&) { endOfFrameSeen = Time::frameCount(); });
  // Posted so that ShowReward is called inside a frame, where the frame's end is still to come.
  MainLoopQueue::post([&] {
    calledIn = Time::frameCount();
    AdmobController::ShowReward([&](ShowResult r) {
      results.push_back(r);
      // Holds the last frame end seen before the delivery; it would still be 0 if the outcome came
      // earlier than that.
      deliveredIn = endOfFrameSeen;
    });
    EXPECT_TRUE(results.empty());
  });
  frames(1);
  EXPECT_EQ(results, std::vector<ShowResult>{ShowResult::Failed});
  // Only one frame is run, and the frame count goes up between the queue's callbacks and the
  // frame's end, so a call made at count n is delivered at n + 1.
  EXPECT_EQ(deliveredIn, calledIn + 1);  // the frame's end had come
  frames(30);
  EXPECT_EQ(results.size(), 1u);
  // The start-up request and the one that follows the failed show.
  EXPECT_EQ(loadsOf(AdFormat::RewardedVideo), 2);
}

TEST_F(AdmobControllerTest, TwoRequestsBeforeTheOutcomeEachDeliverItAndRequestAVideo) {
  start(AdFill::Never);
  frames(1);
  MainLoopQueue::post([&] {
    AdmobController::ShowReward(collect());
    AdmobController::ShowReward(collect());
  });
  frames(1);
  EXPECT_EQ(results, (std::vector<ShowResult>{ShowResult::Failed, ShowResult::Failed}));
  // One request at start-up and one for each of the two calls.
  EXPECT_EQ(loadsOf(AdFormat::RewardedVideo), 3);
}

TEST_F(AdmobControllerTest, DisableAdsRemovesBannerAndInterstitialForGood) {
  start();
  seconds(kLoad + 0.1);
  AdmobController::DisableAds();
  EXPECT_FALSE(controller().bannerView);
  EXPECT_FALSE(controller().interstitial);
  EXPECT_TRUE(primary->overlays().empty());
  AdmobController::SceneLoading();
  // Gives an interstitial time to load in case anything still requested one.
  seconds(kLoad + 0.1);
  AdmobController::SceneLoading();
  EXPECT_FALSE(fullScreen());
  EXPECT_EQ(primary->counts().interstitialShows, 0);
}

// A window waits for input while the video plays; the outcome, recorded on the SDK's thread,
// asks for the frame that delivers it.
TEST_F(AdmobControllerTest, WhileTheVideoPlaysTheDeliveryAsksForNoFrames) {
  start();
  seconds(kLoad + 0.1);
  AdmobController::ShowReward(collect());
  frames(2);
  // A positive demand lets the loop wait. The event from the other thread has to change it to kNow
  // by itself, as no frame runs in between.
  EXPECT_GT(FrameDemand::framework(), 0);
  onOtherThread([] { RewardedVideoAd::instance().onAdClosed().emit(); });
  EXPECT_EQ(FrameDemand::framework(), FrameDemand::kNow);
  frames(1);
  EXPECT_EQ(results, std::vector<ShowResult>{ShowResult::Skipped});
}

// The SDK's thread records outcomes while the main loop polls for them: run under ThreadSanitizer.
TEST_F(AdmobControllerTest, OutcomesRecordedOnAnotherThreadWhileTheMainLoopPollsAreDeliveredOnce) {
  start();
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    results.clear();
    seconds(kLoad + 0.1);
    AdmobController::ShowReward(collect());
    // Holds the thread back until the main loop is about to run its frames, so that recording and
    // polling overlap.
    std::atomic<bool> go{false};
    std::thread sdk([&go, round] {
      while (!go.load()) std::this_thread::yield();
      // Odd rounds reward and then close, giving Finished; even rounds only close, giving Skipped.
      if (round % 2) RewardedVideoAd::instance().onAdRewarded().emit(Reward{"reward", 1});
      RewardedVideoAd::instance().onAdClosed().emit();
    });
    go = true;
    frames(3);
    sdk.join();
    // The events may land after the three frames above. Once the thread is joined they are surely
    // recorded, and this frame delivers them.
    frames(1);
    EXPECT_EQ(results, std::vector<ShowResult>{round % 2 ? ShowResult::Finished : ShowResult::Skipped});
    primary->closeNow();
    frames(1);
  }
}

}  // namespace
}  // namespace gb
