#pragma once
#include <memory>
#include <string>

#include "platform/adnet/AdRequest.h"
#include "platform/adnet/SdkEvent.h"

namespace gb {

struct BannerState;

enum class AdSize { SmartBanner };  // the full width of the screen
enum class AdPosition { Top, Bottom };

// A banner of the running AdNetwork. Once loaded the network shows it by itself, a strip marked
// "Test ad" across the screen, until it is destroyed or its last handle goes.
class BannerView {
 public:
  BannerView(std::string unitId, AdSize size, AdPosition position);  // throws gb::Error without a network

  void loadAd(const AdRequest& request);
  bool isLoaded() const;
  void destroy();  // off the screen for good; it can no longer load

  SdkEvent<>& onAdLoaded() const;                    // on the network's worker
  SdkEvent<std::string>& onAdFailedToLoad() const;  // on the network's worker, with the reason

 private:
  std::shared_ptr<BannerState> state_;
};

}  // namespace gb
