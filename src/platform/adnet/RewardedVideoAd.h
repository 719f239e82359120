#pragma once
#include <memory>
#include <string>

#include "platform/adnet/AdRequest.h"
#include "platform/adnet/SdkEvent.h"

namespace gb {

struct AdNetworkCore;

struct Reward {
  std::string type;
  double amount = 0;
};

// The running AdNetwork's one rewarded video. show() plays a full-screen test video with a
// countdown and a close button: onAdRewarded when the countdown runs out, onAdClosed when the
// user closes it (before or after). Notifications arrive on the network's worker.
class RewardedVideoAd {
 public:
  static RewardedVideoAd instance();  // throws gb::Error without a network

  void loadAd(const AdRequest& request, const std::string& unitId);
  bool isLoaded() const;
  bool isLoading() const;  // a load is under way
  void show();  // without a loaded video, or with another ad on screen, it logs and does nothing

  SdkEvent<>& onAdLoaded() const;
  SdkEvent<std::string>& onAdFailedToLoad() const;  // with the reason
  SdkEvent<Reward>& onAdRewarded() const;
  SdkEvent<>& onAdClosed() const;

 private:
  explicit RewardedVideoAd(std::shared_ptr<AdNetworkCore> core) : core_(std::move(core)) {}

  std::shared_ptr<AdNetworkCore> core_;
};

}  // namespace gb
