/*
 * Works out how long the window loop may wait for input. The soonest deadline of the framework's
 * services and the added sources becomes a wait in waitAfterFrame, which keeps in lastIdle_
 * whether its last call found nothing due but still asked for one more frame.
 */
#include "platform/scene/FrameDemand.h"

#include <algorithm>

#include "platform/device/Clock.h"
#include "platform/rx/MainLoopQueue.h"
#include "platform/rx/Routine.h"
#include "platform/rx/Timers.h"
#include "platform/tween/Tween.h"

namespace gb {

void FrameDemand::add(Source source) { sources_.push_back(std::move(source)); }

double FrameDemand::framework() {
  if (MainLoopQueue::pending() > 0) return kNow;
  if (Tweens::anyPlaying(Time::timeScale() > 0)) return kNow;
  return std::min(Timers::secondsUntilDue(), Routines::secondsUntilWake());
}

double FrameDemand::secondsUntilNextFrame() const {
  double soonest = framework();
  for (const Source& s : sources_) {
    if (soonest <= kNow) break;
    soonest = std::min(soonest, s());
  }
  return std::max(kNow, soonest);
}

double FrameDemand::waitAfterFrame(bool hadInput) {
  double wait = hadInput ? kNow : secondsUntilNextFrame();
  // With 0.3 s to the next timer, the first idle call returns 0 and sets lastIdle_; the second
  // returns 0.3 and clears it.
  if (wait <= kNow || !lastIdle_) {
    lastIdle_ = wait > kNow;
    return kNow;
  }
  lastIdle_ = false;  // the frame after the wait has its follow-up frame too
  return std::min(wait, kLongestWait);
}

}  // namespace gb
