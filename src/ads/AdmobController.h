#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "ads/ShowResult.h"
#include "platform/adnet/AdRequest.h"
#include "platform/adnet/BannerView.h"
#include "platform/adnet/InterstitialAd.h"
#include "platform/adnet/RewardedVideoAd.h"
#include "platform/rx/Routine.h"
#include "platform/scene/Reflect.h"

namespace gb {

// The one owner of the primary ad network for the run: a bottom banner from the start, an
// interstitial at screen changes at most once per real-time cool-down, and rewarded videos whose
// outcome reaches the requester on the main loop, at an end of frame. A load that fails is tried
// again after a delay that starts at a few seconds and doubles up to a minute, in real time
// (which the ad networks' clock follows headless). A second controller made while one lives
// removes its own node. Without a running network the start-up logs and the controller stays idle.
class AdmobController : public Component {
  GB_COMPONENT(AdmobController)
 public:
  using Callback = std::function<void(ShowResult)>;

  static void SceneLoading();  // every screen change: an interstitial when allowed and loaded
  // Shows the rewarded video; the outcome reaches `callback` on the main loop at an end of frame
  // (Failed at the end of this frame when none is loaded). Throws gb::Error without a controller.
  static void ShowReward(Callback callback);
  static bool isRewardLoaded();   // false without a controller or network
  static bool isRewardLoading();  // a load of the rewarded video is under way
  static void DisableAds();      // banner and interstitial destroyed and forgotten

  void RequestBanner();
  void Show(double time);  // the interstitial after `time` real seconds, at once when not above 0

  std::string bannerId;
  std::string interId;
  std::string rewardId;
  float timeoutAds = 20;     // real seconds between interstitials
  static constexpr double kFirstRetrySeconds = 3, kLongestRetrySeconds = 60;
  std::string testDevice;    // the test device's hash: 32 upper-case hexadecimal digits
  std::optional<InterstitialAd> interstitial;
  std::optional<BannerView> bannerView;
  std::optional<RewardedVideoAd> rewardBasedVideo;
  Callback callback;  // the requester of the video on screen; main loop only
  static Ref<AdmobController> instance;
  bool timeout = true;  // an interstitial may be shown: no cool-down running

 protected:
  void onCreate() override;
  void onStart() override;
  void onDestroy() override;

 private:
  // Where the SDK's thread records a rewarded outcome for the main loop. The handlers hold it
  // rather than the controller, which may go while a notification is on its way.
  struct RewardSlot {
    std::mutex mutex;
    std::function<void()> rewardEvent;  // the recorded outcome, delivered by DispatchRewardEvent
  };

  enum class Unit { Banner, Interstitial, Video };

  // The request of every load, made again only when the test device changes: a load like the
  // last one allocates nothing.
  const AdRequest& adRequest();
  // The ends of `ad`'s loads, told on the SDK's thread, handed to the main loop; `object` tells
  // a banner or interstitial from its successor. Returns the two handler ids.
  template <class Ad>
  std::pair<uint64_t, uint64_t> watchLoads(Ad& ad, Unit unit, uint64_t object);
  void failedToLoad(Unit unit, uint64_t object, const std::string& reason);
  Routine RetryRoutine(Unit unit, uint64_t object, double delay);
  void Show();
  void RequestInterstitial();
  void RequestRewardBasedVideo();
  void ShowRewardInternal(Callback callback);
  void deliver(const Callback& to, ShowResult result);  // main loop: logs, then calls
  RewardedVideoAd& video();  // throws gb::Error when the start-up found no network
  Routine DispatchRewardEvent();
  Routine TimeoutRoutine();
  Routine WaitAndShowAd(double time);

  std::shared_ptr<RewardSlot> slot_ = std::make_shared<RewardSlot>();
  uint64_t rewardedHandler_ = 0, closedHandler_ = 0;  // on rewardBasedVideo, removed at destruction
  std::pair<uint64_t, uint64_t> videoLoadHandlers_;
  double retryDelay_[3] = {kFirstRetrySeconds, kFirstRetrySeconds, kFirstRetrySeconds};  // by Unit
  uint64_t objects_ = 0, bannerObject_ = 0, interObject_ = 0;  // the current ones, counted as made
  std::optional<AdRequest> request_;
  std::string requestDevice_;  // the test device request_ was made for
  std::string line_;           // a failed load's log line, its storage kept for the next one
};

}  // namespace gb
