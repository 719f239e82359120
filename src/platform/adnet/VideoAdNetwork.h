#pragma once
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/adnet/AdOverlay.h"
#include "platform/adnet/AdSimulation.h"
#include "platform/adnet/FullScreenAd.h"

namespace gb {

enum class VideoShowResult { Failed, Skipped, Finished };

struct VideoShowOptions {
  std::function<void(VideoShowResult)> resultCallback;  // on the network's worker
};

// The second ad network, simulated locally: video placements that load by themselves after the
// network starts and again after each show. A show plays a full-screen test video with a
// countdown and a close button; closing it tells the result: Finished when the countdown ran
// out, Skipped before. At most one per process; create and destroy it on the main loop.
class VideoAdNetwork {
 public:
  // Throws gb::Error without a clock or when one runs.
  explicit VideoAdNetwork(AdSimulation simulation, std::vector<std::string> placements = {"rewardedVideo"});
  ~VideoAdNetwork();  // stops the worker; a video on screen tells nothing more
  VideoAdNetwork(const VideoAdNetwork&) = delete;
  VideoAdNetwork& operator=(const VideoAdNetwork&) = delete;

  static VideoAdNetwork* current();  // the running network, or null

  bool isReady(const std::string& placement) const;  // false for a placement it does not have
  // Not ready, unknown, or another video on screen: the callback gets Failed.
  void show(const std::string& placement, VideoShowOptions options);

  void setFill(AdFill fill);  // going back to Always starts the stalled loads again
  void advanceTo(double t);   // Virtual timing: once a frame, see SdkWorker

  std::optional<AdOverlay> overlay() const;
  bool overlay(AdOverlay& out) const;  // the same into `out`, reusing its storage; false: none
  bool takesPointer() const;
  bool pointerDown(float x, float y);  // fractions of the screen, origin bottom left
  bool closeNow();
  bool finishNow();

  int shows() const;

 private:
  struct Placement {
    bool ready = false;
    uint64_t generation = 0;
  };

  void load(const std::string& placement);
  void fail(const VideoShowOptions& options);

  AdSimulation simulation_;
  std::atomic<AdFill> fill_;
  SdkWorker worker_;          // stopped first thing in the destructor, before what its tasks use
  mutable std::mutex mutex_;  // placements_ and shows_
  std::map<std::string, Placement> placements_;
  int shows_ = 0;
  FullScreenAd screen_;
};

}  // namespace gb
