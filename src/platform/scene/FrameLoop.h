#pragma once
#include <functional>
#include <vector>

#include "platform/scene/Scene.h"

namespace gb {

// One frame of the main loop, in this order: input; start; per frame; time (clocks, timers,
// routines, tweens, then the time hooks such as the ad SDKs catching up); draw; end of frame;
// destruction. The backends plug into the hooks; everything else is theirs to ignore.
class FrameLoop {
 public:
  explicit FrameLoop(Scene& scene) : scene_(scene) {}

  std::function<void()> onInput;                 // poll the backend, deliver pointer events
  std::vector<std::function<void()>> timeHooks;  // after the clocks advanced
  std::function<void()> onDraw;                  // draw the frame (may be skipped headless)

  void frame(double realSeconds);  // runs one whole frame that lasted realSeconds

 private:
  Scene& scene_;
};

// Resets every framework service (clocks, timers, tweens, routines, background work, the
// main-loop queue): the
// start of a fresh run, for tests and scene reloads.
void resetFrameworkServices();

}  // namespace gb
