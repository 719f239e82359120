/*
 * Connects a banner handle to the running network's core: the constructor registers its state
 * there, loads go through startLoad, and the fields are read and written under the core's mutex.
 */
#include "platform/adnet/BannerView.h"

#include "platform/adnet/AdNetworkCore.h"

namespace gb {

BannerView::BannerView(std::string unitId, AdSize, AdPosition position)
    : state_(std::make_shared<BannerState>()) {
  state_->core = AdNetworkCore::running();
  state_->unitId = std::move(unitId);
  state_->position = position;
  std::lock_guard lock(state_->core->mutex);
  // The list holds weak pointers, so registering does not keep the banner alive once its last
  // handle goes.
  state_->core->banners.push_back(state_);
}

void BannerView::loadAd(const AdRequest& request) {
  state_->core->startLoad(AdFormat::Banner, state_, request);
}

bool BannerView::isLoaded() const {
  std::lock_guard lock(state_->core->mutex);
  return state_->loaded;
}

void BannerView::destroy() {
  {
    std::lock_guard lock(state_->core->mutex);
    state_->destroyed = true;
    state_->loaded = false;
  }
  // Cleared after the core's mutex is released, since the events have their own lock.
  state_->onLoaded.clear();
  state_->onFailedToLoad.clear();
}

SdkEvent<>& BannerView::onAdLoaded() const { return state_->onLoaded; }
SdkEvent<std::string>& BannerView::onAdFailedToLoad() const { return state_->onFailedToLoad; }

}  // namespace gb
