/*
 * Loads and shows a banner, an interstitial and rewarded videos for the one controller held in
 * `instance`, through which the static calls reach it. Ad events arrive on the SDK's thread and
 * cross to the main loop in two ways: load results and the interstitial's closing are posted as
 * closures, while a rewarded outcome is recorded in `slot_` and picked up by DispatchRewardEvent.
 * A failed load starts RetryRoutine, which checks that the ad still needs loading before it asks
 * again. Rewarded videos depend on onStart, which fetches the shared ad and attaches the handlers.
 */
#include "ads/AdmobController.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>

#include "platform/device/Log.h"
#include "platform/rx/MainLoopQueue.h"
#include "platform/scene/Scene.h"

namespace gb {

GB_REGISTER_COMPONENT(AdmobController, Component) {
  t.field("bannerId", &AdmobController::bannerId)
      .field("interId", &AdmobController::interId)
      .field("rewardId", &AdmobController::rewardId)
      .field("timeoutAds", &AdmobController::timeoutAds)
      .field("testDevice", &AdmobController::testDevice)
      .field("timeout", &AdmobController::timeout);
}

Ref<AdmobController> AdmobController::instance;

namespace {
// The comma expression registers the reset during static initialisation and yields the constant's
// value; the reset empties `instance`, so a controller from before it is not taken for the one in
// charge.
const bool registered = (Scene::addStaticReset([] { AdmobController::instance.reset(); }), true);

const char* unitName(int unit) {
  // Indexed by AdmobController::Unit, so the order here has to follow that enum.
  static const char* names[] = {"banner", "interstitial", "rewarded video"};
  return names[unit];
}

bool isTestDeviceHash(const std::string& s) {
  if (s.size() != 32) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}
}  // namespace

void AdmobController::onCreate() {
  if (instance && instance.get() != this) {
    Log::info("AdmobController on " + node().path() + ": " + instance->node().path() +
              " is in charge already; removing this one");
    node().setActive(false);  // it never starts; the node goes at the end of the frame
    node().scene()->destroy(&node());
    return;
  }
  instance.reset(this);
}

void AdmobController::onStart() {
  // A malformed hash is logged and start-up goes on; the requests still carry it.
  if (!isTestDeviceHash(testDevice))
    Log::error("AdmobController: testDevice \"" + testDevice + "\" is not 32 upper-case hexadecimal digits");
  RequestBanner();
  RequestInterstitial();
  rewardBasedVideo = RewardedVideoAd::instance();
  std::shared_ptr<RewardSlot> slot = slot_;
  // Both handlers run on the SDK's thread: they only record, under the slot's lock, and wake the
  // main loop, whose delivery routine asks for no frames while it polls. The recorded action
  // calls `callback` later, on the main loop.
  rewardedHandler_ = rewardBasedVideo->onAdRewarded().add([this, slot](const Reward&) {
    {
      // Set without looking at what is there, unlike in the closed handler: a reward that comes
      // after the closing replaces a Skipped not yet picked up.
      std::lock_guard lock(slot->mutex);
      slot->rewardEvent = [this] { deliver(callback, ShowResult::Finished); };
    }
    MainLoopQueue::post([] {});
  });
  closedHandler_ = rewardBasedVideo->onAdClosed().add([this, slot] {
    {
      std::lock_guard lock(slot->mutex);
      if (slot->rewardEvent) return;  // a reward recorded first stays
      slot->rewardEvent = [this] { deliver(callback, ShowResult::Skipped); };
    }
    MainLoopQueue::post([] {});
  });
  // The object number is 0 because the shared video is never replaced, and RetryRoutine does not
  // compare it for this unit.
  videoLoadHandlers_ = watchLoads(*rewardBasedVideo, Unit::Video, 0);
  RequestRewardBasedVideo();
}

void AdmobController::onDestroy() {
  // A duplicate refused by onCreate never started, so it has nothing to detach and must leave the
  // other controller's `instance` alone.
  if (instance.get() != this) return;
  if (rewardBasedVideo) {
    rewardBasedVideo->onAdRewarded().remove(rewardedHandler_);
    rewardBasedVideo->onAdClosed().remove(closedHandler_);
    rewardBasedVideo->onAdLoaded().remove(videoLoadHandlers_.first);
    rewardBasedVideo->onAdFailedToLoad().remove(videoLoadHandlers_.second);
  }
  if (bannerView) bannerView->destroy();
  if (interstitial) interstitial->destroy();
  instance.reset();
}

const AdRequest& AdmobController::adRequest() {
  if (!request_ || requestDevice_ != testDevice) {
    request_ = AdRequest::Builder().addTestDevice(AdRequest::kTestDeviceEmulator).addTestDevice(testDevice).build();
    requestDevice_ = testDevice;
  }
  return *request_;
}

void AdmobController::RequestBanner() {
  bannerView.emplace(bannerId, AdSize::SmartBanner, AdPosition::Bottom);
  bannerObject_ = ++objects_;
  watchLoads(*bannerView, Unit::Banner, bannerObject_);
  bannerView->loadAd(adRequest());
}

void AdmobController::RequestInterstitial() {
  interstitial.emplace(interId);
  // Banner and interstitial draw from one counter, so a number is never used twice. At start the
  // banner gets 1 and the interstitial 2; once the interstitial is replaced by number 3, a retry
  // still holding 2 does nothing.
  interObject_ = ++objects_;
  // The handlers go on before the load starts, so that its result cannot come before anyone
  // listens.
  watchLoads(*interstitial, Unit::Interstitial, interObject_);
  interstitial->loadAd(adRequest());
}

template <class Ad>
std::pair<uint64_t, uint64_t> AdmobController::watchLoads(Ad& ad, Unit unit, uint64_t object) {
  // The posted closures test this reference when they run, since the controller may have gone
  // between the event and the main loop's turn.
  Ref<AdmobController> self(this);
  uint64_t loaded = ad.onAdLoaded().add([self, unit] {
    MainLoopQueue::post([self, unit] {
      if (self) self->retryDelay_[int(unit)] = kFirstRetrySeconds;
    });
  });
  uint64_t failed = ad.onAdFailedToLoad().add([self, unit, object](const std::string& reason) {
    // A copy that can move (the parameter is const), so that the post keeps it in itself.
    MainLoopQueue::post([self, unit, object, reason = std::string(reason)] {
      if (self) self->failedToLoad(unit, object, reason);
    });
  });
  return {loaded, failed};
}

void AdmobController::failedToLoad(Unit unit, uint64_t object, const std::string& reason) {
  // A reference, so the doubled delay is stored for this unit's next failure while `delay` keeps
  // the present one. Failures in a row wait 3, 6, 12, 24, 48 and then 60 seconds each; a
  // successful load goes back to 3.
  double& next = retryDelay_[int(unit)];
  double delay = next;
  next = std::min(delay * 2, kLongestRetrySeconds);
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%g", delay);
  line_.assign("AdmobController: the ").append(unitName(int(unit))).append(" did not load (").append(reason);
  line_.append("); trying again in ").append(seconds).append(" s");
  Log::info(line_);
  Routines::start(RetryRoutine(unit, object, delay), this);
}

Routine AdmobController::RetryRoutine(Unit unit, uint64_t object, double delay) {
  co_await WaitRealSeconds{delay};
  // Whatever replaced, removed or loaded the ad meanwhile wins over this attempt.
  switch (unit) {
    case Unit::Banner:
      if (bannerView && object == bannerObject_ && !bannerView->isLoaded()) bannerView->loadAd(adRequest());
      break;
    case Unit::Interstitial:
      if (interstitial && object == interObject_ && !interstitial->isLoaded()) interstitial->loadAd(adRequest());
      break;
    case Unit::Video:
      // There is no object number to compare here, so a load begun meanwhile, for instance by
      // DispatchRewardEvent, is noticed only through isLoading.
      if (rewardBasedVideo && !rewardBasedVideo->isLoaded() && !rewardBasedVideo->isLoading()) RequestRewardBasedVideo();
      break;
  }
}

void AdmobController::RequestRewardBasedVideo() { video().loadAd(adRequest(), rewardId); }

RewardedVideoAd& AdmobController::video() {
  if (!rewardBasedVideo) throw Error("AdmobController: no rewarded video, the ad network was not running at start-up");
  return *rewardBasedVideo;
}

void AdmobController::SceneLoading() {
  AdmobController* self = instance.get();
  // The cool-down is checked here alone; Show(double) does not look at `timeout`.
  if (!self || !self->timeout) return;
  self->Show();
}

void AdmobController::Show() {
  if (!interstitial || !interstitial->isLoaded()) return;
  // The closed notification comes on the SDK's thread. Making the next interstitial there would
  // race with the main loop, which reads `interstitial` at every screen change, so the handler
  // only removes itself and hands the request to the main loop.
  SdkEvent<>& closed = interstitial->onAdClosed();
  // The handler needs its own id to remove itself, but add() returns that id only after the
  // closure is built. Both sides therefore share it, atomically, as it is read on the SDK's
  // thread.
  auto id = std::make_shared<std::atomic<uint64_t>>(0);
  Ref<AdmobController> self(this);
  id->store(closed.add([&closed, id, self] {
    closed.remove(id->load());
    MainLoopQueue::post([self] {
      if (self && self->interstitial) self->RequestInterstitial();  // none: DisableAds came first
    });
  }));
  if (!interstitial->show()) {
    // Another ad was up: this change showed nothing, so the cool-down does not start and the
    // loaded interstitial waits for the next change.
    closed.remove(id->load());
    return;
  }
  Routines::start(TimeoutRoutine(), this);
}

void AdmobController::Show(double time) {
  if (time > 0) Routines::start(WaitAndShowAd(time), this);
  else Show();
}

Routine AdmobController::WaitAndShowAd(double time) {
  co_await WaitRealSeconds{time};
  Show();
}

Routine AdmobController::TimeoutRoutine() {
  // Until the wait ends, SceneLoading shows nothing: 20 real seconds unless the scene sets
  // `timeoutAds`.
  timeout = false;
  co_await WaitRealSeconds{timeoutAds};
  timeout = true;
}

bool AdmobController::isRewardLoaded() {
  AdmobController* self = instance.get();
  return self && self->rewardBasedVideo && self->rewardBasedVideo->isLoaded();
}

bool AdmobController::isRewardLoading() {
  AdmobController* self = instance.get();
  return self && self->rewardBasedVideo && self->rewardBasedVideo->isLoading();
}

void AdmobController::ShowReward(Callback callback) {
  if (!instance) throw Error("AdmobController: no ad controller to show a rewarded video");
  instance->ShowRewardInternal(std::move(callback));
}

void AdmobController::ShowRewardInternal(Callback cb) {
  {
    std::lock_guard lock(slot_->mutex);
    // An outcome stays recorded after its delivery, so without this the routine started below
    // would hand the previous video's result to the new requester.
    slot_->rewardEvent = nullptr;
  }
  Routines::start(DispatchRewardEvent(), this);
  if (rewardBasedVideo && rewardBasedVideo->isLoaded()) {
    callback = std::move(cb);
    rewardBasedVideo->show();
    return;
  }
  std::lock_guard lock(slot_->mutex);
  // The closure carries its own requester and leaves `callback` as it was, since no video goes up.
  // Passing through the slot like the other outcomes, it is delivered by DispatchRewardEvent,
  // which then asks for a new load.
  slot_->rewardEvent = [this, cb = std::move(cb)] { deliver(cb, ShowResult::Failed); };
}

void AdmobController::deliver(const Callback& to, ShowResult result) {
  Log::info(std::string("AdmobController: rewarded video ") + showResultName(result));
  if (to) to(result);
  else if (result == ShowResult::Finished) Log::error("AdmobController: a finished rewarded video has no requester; its reward is lost");
}

Routine AdmobController::DispatchRewardEvent() {
  for (;;) {
    std::function<void()> event;
    {
      // The event is copied out under the lock and run after its release. The requester may call
      // ShowReward again, which takes the same non-recursive mutex and would deadlock otherwise.
      std::lock_guard lock(slot_->mutex);
      event = slot_->rewardEvent;  // stays recorded until the next ShowReward
    }
    if (event) {
      // A requester that throws must not end the routine here, or the next video would not be
      // requested below.
      try {
        event();
      } catch (const std::exception& e) {
        Log::error(std::string("AdmobController: the rewarded video's requester failed: ") + e.what());
      }
      RequestRewardBasedVideo();
      co_return;
    }
    co_await WaitEndOfAnyFrame{};  // the outcome's handler wakes the main loop
  }
}

// With both optionals empty, a waiting RetryRoutine or a posted interstitial request finds nothing
// to load, so neither ad comes back by itself. Rewarded videos go on as before.
void AdmobController::DisableAds() {
  AdmobController* self = instance.get();
  if (!self) return;
  if (self->bannerView) self->bannerView->destroy();
  if (self->interstitial) self->interstitial->destroy();
  self->bannerView.reset();
  self->interstitial.reset();
}

}  // namespace gb
