#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/adnet/AdOverlay.h"
#include "platform/adnet/AdSimulation.h"

namespace gb {

struct AdNetworkCore;

enum class AdFormat { Banner, Interstitial, RewardedVideo };

// One load that the network was asked for.
struct AdLoadRecord {
  AdFormat format = AdFormat::Banner;
  std::string unitId;
  std::vector<std::string> testDevices;
  double at = 0;  // seconds of the network's clock
};

struct AdShowCounts {
  int interstitialShows = 0;
  int rewardedShows = 0;
};

// The primary ad network, simulated locally as a real one behaves in test mode: BannerView,
// InterstitialAd and RewardedVideoAd work on the network that is running, of which there is at
// most one per process. Loads complete and notifications arrive on the network's own worker
// thread. Create and destroy it on the main loop, never from one of its notifications.
class AdNetwork {
 public:
  explicit AdNetwork(AdSimulation simulation);  // throws gb::Error without a clock or when one runs
  ~AdNetwork();  // stops the worker; ads still held can no longer load or notify
  AdNetwork(const AdNetwork&) = delete;
  AdNetwork& operator=(const AdNetwork&) = delete;

  static AdNetwork* current();  // the running network, or null

  void setFill(AdFill fill);  // for loads that complete from now on
  void advanceTo(double t);   // Virtual timing: once a frame, see SdkWorker

  // Loaded banners, then the full-screen ad if one shows: in drawing order.
  std::vector<AdOverlay> overlays() const;
  // The same into `out`, reusing its elements: redrawn every frame, it allocates nothing.
  void overlays(std::vector<AdOverlay>& out) const;
  bool takesPointer() const;  // a full-screen ad shows and owns every press
  // Fractions of the screen, origin bottom left; true when the press was the ad's.
  bool pointerDown(float x, float y);
  bool closeNow();   // the close button or the back key on the full-screen ad; false when none shows
  bool finishNow();  // its countdown runs out at once; false when none shows

  AdShowCounts counts() const;
  std::vector<AdLoadRecord> loads() const;  // oldest first

  std::shared_ptr<AdNetworkCore> core() const { return core_; }  // for the ad objects

 private:
  std::shared_ptr<AdNetworkCore> core_;
};

}  // namespace gb
