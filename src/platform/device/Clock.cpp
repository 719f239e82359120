/*
 * Advances scaled and real time together, once per frame; only real time is atomic, as other
 * threads read it.
 */
#include "platform/device/Clock.h"

#include <algorithm>
#include <atomic>

namespace gb {
namespace {
double gTime = 0;
std::atomic<double> gRealTime{0};
float gDelta = 0, gRealDelta = 0, gScale = 1;
uint64_t gFrames = 0;
}  // namespace

double Time::time() { return gTime; }
double Time::realTime() { return gRealTime.load(std::memory_order_acquire); }
float Time::deltaTime() { return gDelta; }
float Time::unscaledDeltaTime() { return gRealDelta; }
float Time::timeScale() { return gScale; }
void Time::setTimeScale(float scale) { gScale = std::max(0.0f, scale); }
uint64_t Time::frameCount() { return gFrames; }

// At scale 0.5 a step of 0.02 adds 0.02 to real time and 0.01 to scaled time.
void Time::advance(double realSeconds) {
  realSeconds = std::max(0.0, realSeconds);
  gRealDelta = float(realSeconds);
  gDelta = float(realSeconds * gScale);
  gTime += realSeconds * gScale;
  // A load and a store, not an atomic addition: two threads advancing at once could lose a step.
  gRealTime.store(gRealTime.load(std::memory_order_relaxed) + realSeconds, std::memory_order_release);
  ++gFrames;
}

void Time::reset() {
  gTime = 0;
  gRealTime.store(0);
  gDelta = gRealDelta = 0;
  gScale = 1;
  gFrames = 0;
}

}  // namespace gb
