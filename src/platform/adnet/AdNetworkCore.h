#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/adnet/AdNetwork.h"
#include "platform/adnet/BannerView.h"
#include "platform/adnet/FullScreenAd.h"
#include "platform/adnet/RewardedVideoAd.h"

namespace gb {

// One ad unit's state: the fields are guarded by the core's mutex, the events by their own.
struct AdUnitState {
  std::shared_ptr<AdNetworkCore> core;  // null for the rewarded video, which the core owns
  std::string unitId;
  bool loaded = false;
  bool loading = false;  // a load is under way
  bool destroyed = false;
  uint64_t generation = 0;  // of the load under way; an older one completes into nothing
  SdkEvent<> onLoaded;
  SdkEvent<std::string> onFailedToLoad;  // the reason
};

struct BannerState : AdUnitState {
  AdPosition position = AdPosition::Bottom;
};

struct InterstitialState : AdUnitState {
  SdkEvent<> onClosed;
};

struct RewardedState : AdUnitState {
  SdkEvent<Reward> onRewarded;
  SdkEvent<> onClosed;
};

// The network's shared insides. Ad objects hold it, so it may outlive the AdNetwork, which
// stops its worker.
struct AdNetworkCore {
  explicit AdNetworkCore(const AdSimulation& simulation);
  ~AdNetworkCore() { worker.stop(); }  // before the members its tasks use

  static std::shared_ptr<AdNetworkCore> running();  // throws gb::Error when no network runs

  // Starts loading the unit (ignored when it is loaded already); after the load delay it is
  // loaded (onLoaded) or, without fill, not (onFailedToLoad), told on the worker. Locks `mutex`.
  void startLoad(AdFormat format, const std::shared_ptr<AdUnitState>& unit, const AdRequest& request);

  AdSimulation simulation;
  std::atomic<AdFill> fill;
  SdkWorker worker;
  std::mutex mutex;  // what follows and the AdUnitState fields
  std::vector<std::weak_ptr<BannerState>> banners;
  std::shared_ptr<RewardedState> rewarded = std::make_shared<RewardedState>();
  AdShowCounts counts;
  // The loads asked for, each naming its unit and test devices by their place in the two lists
  // after it, so that a load like an earlier one is recorded without allocating.
  struct LoadEntry {
    AdFormat format;
    size_t unit, devices;
    double at;
  };
  std::vector<LoadEntry> loads;
  std::vector<std::string> loadUnits;
  std::vector<std::vector<std::string>> loadDevices;
  void recordLoad(AdFormat format, const std::string& unitId, const std::vector<std::string>& devices);  // under `mutex`
  FullScreenAd screen;
};

}  // namespace gb
