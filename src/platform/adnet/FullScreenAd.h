#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "platform/adnet/AdOverlay.h"
#include "platform/adnet/SdkWorker.h"

namespace gb {

// The one full-screen ad an SDK can have over the app: its countdown, its close button, the
// pointer while it shows. Its end is told on the SDK's worker: onReward when the countdown runs
// out, onClose when it is closed. The ad stays up after the countdown until the user closes it.
class FullScreenAd {
 public:
  struct Show {
    AdOverlayKind kind = AdOverlayKind::Interstitial;
    std::string title;
    double length = 0;  // seconds of countdown; 0: none, nothing to earn
    std::function<void()> onReward;
    std::function<void(bool rewarded)> onClose;
  };

  explicit FullScreenAd(SdkWorker& worker);  // the worker must outlive the ad's tasks

  bool present(Show show);  // false, and nothing changes, while another ad is showing
  bool showing() const;
  std::optional<AdOverlay> overlay() const;
  bool overlay(AdOverlay& out) const;  // the same into `out`, reusing its storage; false: none

  // Fractions of the screen, origin bottom left. True when an ad is showing: the press is its,
  // and one on the close button closes it.
  bool pointerDown(float x, float y);
  bool closeNow();   // close button or back key: rewarded only if the countdown ran out; false: none showed
  bool finishNow();  // the countdown runs out at once: rewarded, then closed; false when nothing showed

 private:
  struct Current {
    Show show;
    uint64_t session;
    double startedAt;
    bool rewarded;
  };

  void countdownOver(uint64_t session);
  bool end(bool finish);

  SdkWorker& worker_;
  mutable std::mutex mutex_;
  std::optional<Current> current_;
  uint64_t nextSession_ = 1;
};

}  // namespace gb
