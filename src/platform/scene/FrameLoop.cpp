/*
 * Runs a frame as a fixed sequence in which each stage works on what the earlier ones left. Posted
 * work is drained twice: before starts and updates, and again after the time stage, so that what
 * timers, routines or tweens post is handled before drawing.
 */
#include "platform/scene/FrameLoop.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/device/BackKey.h"
#include "platform/device/BackgroundWork.h"
#include "platform/device/Clock.h"
#include "platform/device/Log.h"
#include "platform/rx/MainLoopQueue.h"
#include "platform/rx/Routine.h"
#include "platform/rx/Timers.h"
#include "platform/tween/Tween.h"

namespace gb {
namespace {
// A std::exception ends only the hook that threw it; the stages after it still run.
void guardedHook(const std::function<void()>& hook, const char* what) {
  if (!hook) return;
  try {
    hook();
  } catch (const std::exception& e) {
    Log::error(std::string(what) + " failed: " + e.what());
  }
}
}  // namespace

void FrameLoop::frame(double realSeconds) {
  guardedHook(onInput, "input");
  BackKey::beginFrame();
  MainLoopQueue::drain();
  scene_.runStarts();
  scene_.runUpdates();

  Time::advance(realSeconds);
  Timers::step();
  Routines::stepTime();
  // Tweens get scaled and real time: 0.02 s at time scale 0.5 passes 0.01 and 0.02. A negative
  // duration counts as zero.
  Tweens::step(std::max(0.0, realSeconds) * Time::timeScale(), std::max(0.0, realSeconds));
  for (auto& hook : timeHooks) guardedHook(hook, "time hook");
  MainLoopQueue::drain();

  guardedHook(onDraw, "drawing");

  FrameEvents::emitEndOfFrame();
  Routines::stepEndOfFrame();

  scene_.sweepDestroyed();
}

void resetFrameworkServices() {
  Routines::clear();
  BackgroundWork::reset();
  Timers::clear();
  FrameEvents::reset();
  Tweens::clear();
  MainLoopQueue::clear();
  BackKey::reset();
  Time::reset();
}

}  // namespace gb
