/*
 * Exercises banners, interstitials and rewarded videos against a simulated ad network whose time
 * moves only when a test moves it. A test calls start(), then creates its ads, since they need a
 * current network, and steps time with at(), which lets the network's worker run what is due.
 * Handlers made by note() record each notification and its thread, and expectEvents() checks both.
 * The tests probe just before and at a due time to pin the delays down.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/Error.h"
#include "platform/adnet/AdNetwork.h"
#include "platform/adnet/BannerView.h"
#include "platform/adnet/InterstitialAd.h"
#include "platform/adnet/RewardedVideoAd.h"
#include "platform/device/Log.h"

namespace gb {
namespace {

// Names two test devices, which the interstitial test counts again in the load that the network
// recorded.
AdRequest testRequest() {
  return AdRequest::Builder()
      .addTestDevice(AdRequest::kTestDeviceEmulator)
      .addTestDevice("0123456789ABCDEF0123456789ABCDEF")
      .build();
}

// A network on a virtual clock, with the notifications it delivered and the threads they came on.
class AdNetworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::clear();
    Log::setEcho(false);
  }
  void TearDown() override {
    // The network goes while the log is still silent and the members its handlers write to still
    // exist.
    network.reset();
    Log::setEcho(true);
  }

  // Loads take 1 second and a rewarded video runs for 5. Calling this again replaces the network:
  // emplace destroys the old one before it builds the new, as only one may exist.
  void start(AdFill fill = AdFill::Always) {
    network.emplace(AdSimulation{&clock, SdkTiming::Virtual, fill, 1.0, 5.0});
  }
  // The clock moves before the network is advanced, so work that falls due sees the new time.
  void at(double t) {
    clock.set(t);
    network->advanceTo(t);
  }
  // The handler runs on the worker, hence the lock around both lists. It holds its own copy of the
  // text, so a temporary string may be passed.
  std::function<void()> note(const std::string& what) {
    return [this, what] {
      std::lock_guard lock(mutex);
      events.push_back(what);
      threads.push_back(std::this_thread::get_id());
    };
  }
  // Compares the whole history since the test began, not just what is new, so each later call
  // repeats the earlier events.
  void expectEvents(const std::vector<std::string>& expected) {
    std::lock_guard lock(mutex);
    EXPECT_EQ(events, expected);
    for (auto id : threads) EXPECT_NE(id, std::this_thread::get_id()) << "a notification on the main thread";
  }
  // Looks at the last overlay only, and gives nothing when that is a banner or there is none.
  std::optional<AdOverlay> fullScreen() const {
    auto all = network->overlays();
    if (all.empty() || all.back().kind == AdOverlayKind::Banner) return std::nullopt;
    return all.back();
  }

  // Members are destroyed in reverse order, so the clock, the lock and the lists outlive the
  // network that uses them.
  ManualSdkClock clock;
  std::mutex mutex;
  std::vector<std::string> events;
  std::vector<std::thread::id> threads;
  std::optional<AdNetwork> network;
};

// Runs once with fill and once without. Times are relative to t0, because the clock carries on
// from one round to the next.
TEST_F(AdNetworkTest, ALoadedBannerShowsAsAStripAtTheBottomUntilDestroyed) {
  for (AdFill fill : {AdFill::Always, AdFill::Never}) {
    SCOPED_TRACE(fill == AdFill::Always ? "fill" : "no fill");
    network.reset();
    clock.set(clock.now() + 10);
    start(fill);
    double t0 = clock.now();
    BannerView banner("banner-unit", AdSize::SmartBanner, AdPosition::Bottom);
    banner.loadAd(testRequest());
    at(t0 + 0.99);
    EXPECT_TRUE(network->overlays().empty());
    at(t0 + 1.0);
    if (fill == AdFill::Never) {
      // Waits far beyond the load delay, to show that the banner stays away and is not merely
      // late.
      at(t0 + 100);
      EXPECT_FALSE(banner.isLoaded());
      EXPECT_TRUE(network->overlays().empty());
      continue;
    }
    auto shown = network->overlays();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, AdOverlayKind::Banner);
    EXPECT_EQ(shown[0].title, "Test ad");
    EXPECT_EQ(shown[0].area, (ScreenRect{0, 0, 1, kBannerHeight}));
    // A banner leaves presses to the app, unlike the full-screen ads.
    EXPECT_FALSE(network->takesPointer());
    banner.destroy();
    EXPECT_TRUE(network->overlays().empty());
  }
}

TEST_F(AdNetworkTest, InterstitialLoadsShowsOnceAndTellsItsCloseOnTheWorker) {
  start();
  InterstitialAd ad("inter-unit");
  ad.onAdLoaded().add(note("loaded"));
  auto closedId = ad.onAdClosed().add(note("closed"));
  ad.loadAd(testRequest());
  at(0.99);
  EXPECT_FALSE(ad.isLoaded());
  at(1.0);
  EXPECT_TRUE(ad.isLoaded());

  ad.show();
  EXPECT_FALSE(ad.isLoaded());  // used up
  auto overlay = fullScreen();
  ASSERT_TRUE(overlay);
  EXPECT_EQ(overlay->kind, AdOverlayKind::Interstitial);
  EXPECT_TRUE(overlay->closeButton);
  EXPECT_EQ(overlay->closeRect, kCloseButton);
  EXPECT_TRUE(network->pointerDown(0.5f, 0.5f));  // swallowed, still up
  EXPECT_TRUE(network->takesPointer());
  // A point just inside the corner of the close button; this press takes the ad down.
  EXPECT_TRUE(network->pointerDown(kCloseButton.x + 0.01f, kCloseButton.y + 0.01f));
  EXPECT_FALSE(network->takesPointer());
  expectEvents({"loaded"});  // the close is told on the worker's next turn
  at(1.1);
  expectEvents({"loaded", "closed"});
  EXPECT_FALSE(network->pointerDown(0.5f, 0.5f));  // nothing up: the press is the app's
  EXPECT_EQ(network->counts().interstitialShows, 1);

  ad.show();  // not loaded: nothing
  EXPECT_FALSE(fullScreen());
  ad.onAdClosed().remove(closedId);
  EXPECT_EQ(ad.onAdClosed().size(), 0u);
  EXPECT_EQ(network->counts().interstitialShows, 1);
  // Neither call of show() started a load of its own.
  EXPECT_EQ(network->loads().size(), 1u);
  EXPECT_EQ(network->loads()[0].testDevices.size(), 2u);
}

TEST_F(AdNetworkTest, WithoutFillNothingLoadsAndNothingShows) {
  start(AdFill::Never);
  InterstitialAd inter("inter-unit");
  // The handler receives the reason, so it builds the note on the spot and calls it at once, still
  // on the thread that delivered the failure.
  inter.onAdFailedToLoad().add([this](const std::string& why) { note("interstitial: " + why)(); });
  inter.loadAd(testRequest());
  RewardedVideoAd video = RewardedVideoAd::instance();
  video.onAdFailedToLoad().add([this](const std::string& why) { note("video: " + why)(); });
  video.loadAd(testRequest(), "reward-unit");
  at(0.9);
  EXPECT_TRUE(video.isLoading());
  expectEvents({});
  at(1);  // each load fails after the load delay, told on the worker
  EXPECT_FALSE(video.isLoading());
  // Both loads fail at the same time and are told in the order they were requested.
  expectEvents({"interstitial: no fill", "video: no fill"});
  at(60);
  EXPECT_FALSE(inter.isLoaded());
  EXPECT_FALSE(video.isLoaded());
  inter.show();
  video.show();
  EXPECT_FALSE(fullScreen());
  EXPECT_EQ(network->counts().interstitialShows + network->counts().rewardedShows, 0);

  network->setFill(AdFill::Always);  // a new load now fills
  // Requested at 60, so with the delay of 1 second it is ready at 61.
  video.loadAd(testRequest(), "reward-unit");
  at(61);
  EXPECT_TRUE(video.isLoaded());
}

// Every test here starts at time 1 with the video just shown, so its 5 seconds run out at 6. If an
// assertion in SetUp fails, googletest skips the test body.
class RewardedVideoTest : public AdNetworkTest {
 protected:
  void SetUp() override {
    AdNetworkTest::SetUp();
    start();
    video.emplace(RewardedVideoAd::instance());
    video->onAdRewarded().add([this](Reward) { note("rewarded")(); });
    video->onAdClosed().add(note("closed"));
    video->loadAd(testRequest(), "reward-unit");
    at(1);
    ASSERT_TRUE(video->isLoaded());
    video->show();
    ASSERT_TRUE(fullScreen());
  }
  std::optional<RewardedVideoAd> video;
};

TEST_F(RewardedVideoTest, WatchedToTheEndItRewardsThenClosesWhenTheUserCloses) {
  at(3);
  // Two of the five seconds have passed since the show at 1.
  EXPECT_DOUBLE_EQ(fullScreen()->secondsLeft, 3.0);
  at(5.99);
  expectEvents({});
  at(6);
  expectEvents({"rewarded"});
  ASSERT_TRUE(fullScreen());  // the end card stays until closed
  EXPECT_EQ(fullScreen()->secondsLeft, 0);
  EXPECT_TRUE(network->closeNow());
  // The close is delivered when the worker next runs, so time has to move once more.
  at(6.1);
  expectEvents({"rewarded", "closed"});
  EXPECT_EQ(network->counts().rewardedShows, 1);
}

TEST_F(RewardedVideoTest, ClosedEarlyItNeverRewards) {
  at(2);
  EXPECT_TRUE(network->closeNow());
  EXPECT_FALSE(network->closeNow());  // nothing left to close
  // Well past 6, when the reward would have come had the video stayed up.
  at(20);
  expectEvents({"closed"});
}

TEST_F(RewardedVideoTest, FinishNowRewardsOnceThenCloses) {
  at(2);
  EXPECT_TRUE(network->finishNow());
  EXPECT_FALSE(fullScreen());
  at(20);  // the countdown's own end has passed too
  expectEvents({"rewarded", "closed"});
}

// The close is told while time moves to 2, so the load requested by the handler counts from there
// and is ready at 3. The network recorded two loads: the one from SetUp and this one.
TEST_F(RewardedVideoTest, AHandlerMayLoadTheNextVideoFromTheWorker) {
  video->onAdClosed().add([this] { RewardedVideoAd::instance().loadAd(testRequest(), "reward-unit"); });
  network->finishNow();
  at(2);
  EXPECT_FALSE(video->isLoaded());
  at(3);
  EXPECT_TRUE(video->isLoaded());
  EXPECT_EQ(network->loads().size(), 2u);
}

// Checks the lifetime rules in turn: ads throw before a network exists, a second network throws
// while the first lives, and destroying the first clears current().
TEST_F(AdNetworkTest, OneNetworkAtATimeAndAdsNeedOne) {
  EXPECT_THROW(InterstitialAd("x"), Error);
  EXPECT_THROW(RewardedVideoAd::instance(), Error);
  start();
  EXPECT_EQ(AdNetwork::current(), &*network);
  EXPECT_THROW(AdNetwork(AdSimulation{&clock, SdkTiming::Virtual}), Error);
  network.reset();
  EXPECT_EQ(AdNetwork::current(), nullptr);
  EXPECT_THROW(AdNetwork(AdSimulation{}), Error);  // no clock
}

}  // namespace
}  // namespace gb
