/*
 * Runs an interstitial from load to close on the running network's core. startLoad marks the
 * shared state loaded, show trades that flag for a place on the core's screen, and closing the ad
 * emits onClosed from the worker. Each load therefore allows one successful show.
 */
#include "platform/adnet/InterstitialAd.h"

#include "platform/adnet/AdNetworkCore.h"
#include "platform/device/Log.h"

namespace gb {

InterstitialAd::InterstitialAd(std::string unitId) : state_(std::make_shared<InterstitialState>()) {
  state_->core = AdNetworkCore::running();
  state_->unitId = std::move(unitId);
}

void InterstitialAd::loadAd(const AdRequest& request) {
  state_->core->startLoad(AdFormat::Interstitial, state_, request);
}

bool InterstitialAd::isLoaded() const {
  std::lock_guard lock(state_->core->mutex);
  return state_->loaded;
}

bool InterstitialAd::show() {
  AdNetworkCore& core = *state_->core;
  // The state owns the core, which owns the screen holding this callback; a strong pointer here
  // would close that ring of ownership while the ad is up.
  std::weak_ptr<InterstitialState> weak = state_;
  // Held across present, so that two concurrent calls cannot both use the same load. The screen's
  // own mutex is taken inside this one.
  std::unique_lock lock(core.mutex);
  if (!state_->loaded) {
    lock.unlock();
    Log::error("interstitial " + state_->unitId + " is not loaded; nothing to show");
    return false;
  }
  FullScreenAd::Show show{AdOverlayKind::Interstitial, "Test interstitial", 0, nullptr, [weak](bool) {
                            if (auto state = weak.lock()) state->onClosed.emit();
                          }};
  // A refused ad keeps its loaded flag and can be shown later without a new load.
  if (!core.screen.present(std::move(show))) {
    lock.unlock();
    // Expected at times (a video of the other network is up): the caller hears it from the result.
    Log::info("interstitial " + state_->unitId + " not shown: another ad is on screen");
    return false;
  }
  state_->loaded = false;
  ++core.counts.interstitialShows;
  return true;
}

void InterstitialAd::destroy() {
  {
    // An ad already on screen stays there; with its handlers cleared below, closing it notifies
    // nobody.
    std::lock_guard lock(state_->core->mutex);
    state_->destroyed = true;
    state_->loaded = false;
  }
  state_->onLoaded.clear();
  state_->onFailedToLoad.clear();
  state_->onClosed.clear();
}

SdkEvent<>& InterstitialAd::onAdLoaded() const { return state_->onLoaded; }
SdkEvent<std::string>& InterstitialAd::onAdFailedToLoad() const { return state_->onFailedToLoad; }
SdkEvent<>& InterstitialAd::onAdClosed() const { return state_->onClosed; }
const std::string& InterstitialAd::unitId() const { return state_->unitId; }

}  // namespace gb
