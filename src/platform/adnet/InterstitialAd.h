#pragma once
#include <memory>
#include <string>

#include "platform/adnet/AdRequest.h"
#include "platform/adnet/SdkEvent.h"

namespace gb {

struct InterstitialState;

// A full-screen ad of the running AdNetwork, shown once per load. Handles are cheap copies of
// one ad.
class InterstitialAd {
 public:
  explicit InterstitialAd(std::string unitId);  // throws gb::Error without a network

  void loadAd(const AdRequest& request);  // completes after the load delay, if the network fills
  bool isLoaded() const;
  // Puts the loaded ad over the app with a close button; it is used up. Without a loaded ad, or
  // with another ad on screen, it logs and does nothing. True when it went on screen.
  bool show();
  void destroy();  // it can no longer load or show; its handlers are dropped

  SdkEvent<>& onAdLoaded() const;  // on the network's worker
  SdkEvent<std::string>& onAdFailedToLoad() const;  // on the network's worker, with the reason
  SdkEvent<>& onAdClosed() const;  // on the network's worker
  const std::string& unitId() const;

 private:
  std::shared_ptr<InterstitialState> state_;
};

}  // namespace gb
