/*
 * Gives every handle access to the single rewarded state in the network's core, so loads, flags
 * and handlers are shared between handles. show hands the screen two callbacks, one for the reward
 * and one for the close, and both emit on the worker.
 */
#include "platform/adnet/RewardedVideoAd.h"

#include "platform/adnet/AdNetworkCore.h"
#include "platform/device/Log.h"

namespace gb {

RewardedVideoAd RewardedVideoAd::instance() { return RewardedVideoAd(AdNetworkCore::running()); }

void RewardedVideoAd::loadAd(const AdRequest& request, const std::string& unitId) {
  {
    // The lock ends with this block because startLoad takes the same mutex, which is not
    // recursive.
    std::lock_guard lock(core_->mutex);
    core_->rewarded->unitId = unitId;
  }
  core_->startLoad(AdFormat::RewardedVideo, core_->rewarded, request);
}

bool RewardedVideoAd::isLoaded() const {
  std::lock_guard lock(core_->mutex);
  return core_->rewarded->loaded;
}

bool RewardedVideoAd::isLoading() const {
  std::lock_guard lock(core_->mutex);
  return core_->rewarded->loading;
}

void RewardedVideoAd::show() {
  std::weak_ptr<RewardedState> weak = core_->rewarded;
  std::unique_lock lock(core_->mutex);
  if (!core_->rewarded->loaded) {
    lock.unlock();
    Log::error("rewarded video is not loaded; nothing to show");
    return;
  }
  // With a videoLength of 5, the reward comes 5 seconds after the show and the ad stays up until
  // closed. Closing it at second 2 emits onClosed alone. A length of 0 or less starts no countdown
  // and earns no reward.
  FullScreenAd::Show show{AdOverlayKind::RewardedVideo, "Test rewarded video", core_->simulation.videoLength,
                          [weak] {
                            if (auto state = weak.lock()) state->onRewarded.emit(Reward{"reward", 1});
                          },
                          [weak](bool) {
                            if (auto state = weak.lock()) state->onClosed.emit();
                          }};
  if (!core_->screen.present(std::move(show))) {
    lock.unlock();
    Log::error("rewarded video not shown: another ad is on screen");
    return;
  }
  // Used up only once the screen has accepted the video; a refused one stays loaded for another
  // try.
  core_->rewarded->loaded = false;
  ++core_->counts.rewardedShows;
}

SdkEvent<>& RewardedVideoAd::onAdLoaded() const { return core_->rewarded->onLoaded; }
SdkEvent<std::string>& RewardedVideoAd::onAdFailedToLoad() const { return core_->rewarded->onFailedToLoad; }
SdkEvent<Reward>& RewardedVideoAd::onAdRewarded() const { return core_->rewarded->onRewarded; }
SdkEvent<>& RewardedVideoAd::onAdClosed() const { return core_->rewarded->onClosed; }

}  // namespace gb
