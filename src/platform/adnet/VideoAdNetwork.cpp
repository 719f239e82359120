/*
 * Simulates a video ad network with a worker that runs delayed loads and result callbacks, and a
 * full-screen player for the video itself. A placement turns ready once its load delay has passed,
 * show() uses that readiness up, and the end of the video loads the placement again. The mutex
 * guards the placements and the show count, while the fill setting is atomic and is read without
 * it.
 */
#include "platform/adnet/VideoAdNetwork.h"

#include "platform/Error.h"
#include "platform/device/Log.h"

namespace gb {
namespace {
std::atomic<VideoAdNetwork*> gRunning{nullptr};

// Called while worker_ is being constructed, so bad settings throw before there is a worker to
// stop. A load delay of 0 is accepted, a video length of 0 is not.
const SdkClock& requireClock(const AdSimulation& s) {
  if (!s.clock) throw Error("an ad network needs a clock");
  if (s.loadDelay < 0 || s.videoLength <= 0)
    throw Error("an ad network needs a load delay of 0 s or more and a video longer than 0 s");
  return *s.clock;
}
}  // namespace

VideoAdNetwork::VideoAdNetwork(AdSimulation simulation, std::vector<std::string> placements)
    : simulation_(simulation),
      fill_(simulation.fill),
      worker_(requireClock(simulation), simulation.timing),
      screen_(worker_) {
  VideoAdNetwork* none = nullptr;
  // Of two networks constructed at once, only one finds null here. The other throws, so its
  // destructor never runs and the slot keeps pointing to the first.
  if (!gRunning.compare_exchange_strong(none, this)) {
    worker_.stop();
    throw Error("a second ad network is running already");
  }
  // No task has been posted yet, so the map is filled without the lock. A name given twice makes
  // one entry and two loads, of which only the second can set ready.
  for (auto& p : placements) placements_[p];
  for (auto& p : placements) load(p);
}

VideoAdNetwork::~VideoAdNetwork() {
  worker_.stop();
  gRunning.store(nullptr);
}

VideoAdNetwork* VideoAdNetwork::current() { return gRunning.load(); }

void VideoAdNetwork::load(const std::string& placement) {
  uint64_t generation;
  {
    std::lock_guard lock(mutex_);
    Placement& p = placements_[placement];
    p.ready = false;
    // Outdates the loads still pending: if a second load raises 1 to 2, the first task finds 2
    // instead of its own 1 and changes nothing.
    generation = ++p.generation;
  }
  worker_.postAfter(simulation_.loadDelay, [this, placement, generation] {
    // Read when the delay ends, not when the load begins, so switching to Never in between stalls
    // this load too.
    if (fill_.load() == AdFill::Never) return;  // no fill: the load never completes
    std::lock_guard lock(mutex_);
    Placement& p = placements_[placement];
    if (p.generation == generation) p.ready = true;
  });
}

bool VideoAdNetwork::isReady(const std::string& placement) const {
  std::lock_guard lock(mutex_);
  auto it = placements_.find(placement);
  return it != placements_.end() && it->second.ready;
}

void VideoAdNetwork::fail(const VideoShowOptions& options) {
  worker_.post([callback = options.resultCallback] {
    if (callback) callback(VideoShowResult::Failed);
  });
}

void VideoAdNetwork::show(const std::string& placement, VideoShowOptions options) {
  std::unique_lock lock(mutex_);
  auto it = placements_.find(placement);
  if (it == placements_.end() || !it->second.ready) {
    lock.unlock();
    Log::error("second ad network: placement " + placement + " is not ready");
    fail(options);
    return;
  }
  // The callback reloads first, so the next load is already scheduled when the caller hears the
  // result. load() locks mutex_, which show() holds during present(), so this callback must not
  // run from inside present().
  FullScreenAd::Show video{AdOverlayKind::SecondVideo, "Test video", simulation_.videoLength, nullptr,
                           [this, placement, callback = options.resultCallback](bool rewarded) {
                             load(placement);
                             if (callback)
                               callback(rewarded ? VideoShowResult::Finished : VideoShowResult::Skipped);
                           }};
  if (!screen_.present(std::move(video))) {
    lock.unlock();
    Log::error("second ad network: a video is on screen already");
    fail(options);
    return;
  }
  // Reached only once the video was accepted: a refused show leaves the placement ready and the
  // count as it was.
  it->second.ready = false;
  ++shows_;
}

void VideoAdNetwork::setFill(AdFill fill) {
  // Only a change away from Never goes on; the exchange yields the old value in the same step.
  if (fill_.exchange(fill) != AdFill::Never || fill == AdFill::Never) return;
  // Names are collected first because load() locks mutex_ itself. A placement still within its
  // delay is loaded again as well, and its older task is then outdated.
  std::vector<std::string> stalled;
  {
    std::lock_guard lock(mutex_);
    for (auto& [name, p] : placements_)
      if (!p.ready) stalled.push_back(name);
  }
  for (auto& name : stalled) load(name);
}

void VideoAdNetwork::advanceTo(double t) { worker_.advanceTo(t); }

std::optional<AdOverlay> VideoAdNetwork::overlay() const { return screen_.overlay(); }
bool VideoAdNetwork::overlay(AdOverlay& out) const { return screen_.overlay(out); }
bool VideoAdNetwork::takesPointer() const { return screen_.showing(); }
bool VideoAdNetwork::pointerDown(float x, float y) { return screen_.pointerDown(x, y); }
bool VideoAdNetwork::closeNow() { return screen_.closeNow(); }
bool VideoAdNetwork::finishNow() { return screen_.finishNow(); }

int VideoAdNetwork::shows() const {
  std::lock_guard lock(mutex_);
  return shows_;
}

}  // namespace gb
