#include "platform/backend/WindowLoop.h"

#include <algorithm>

#include "platform/backend/sdl/SdlWindow.h"
#include "platform/scene/FrameLoop.h"

namespace gb {

WindowLoop::WindowLoop(FrameLoop& loop, SdlWindow& window, FrameDemand demand)
    : loop_(loop), window_(window), demand_(std::move(demand)), last_(Clock::now()) {}

double WindowLoop::turn() {
  auto now = Clock::now();
  double dt = std::chrono::duration<double>(now - last_).count();
  last_ = now;
  // A stall (a dragged window) must not jump the clocks; a wait for input is time that passed.
  loop_.frame(std::min(dt, waited_ + 0.1));
  waited_ = demand_.waitAfterFrame(window_.hadInput());
  return waited_;
}

}  // namespace gb
