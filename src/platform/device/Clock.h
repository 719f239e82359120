#pragma once
#include <cstdint>

namespace gb {

// The two clocks of the app. Scaled time runs at the global time scale (and stands still at 0);
// real time ignores it. The frame loop is the only writer: advance() is where the scale applies.
// In a window the loop feeds wall-clock steps, headless it feeds a fixed virtual step.
class Time {
 public:
  static double time();              // scaled seconds since start
  static double realTime();          // real seconds since start; readable from any thread
  static float deltaTime();          // scaled seconds of the current frame
  static float unscaledDeltaTime();  // real seconds of the current frame
  static float timeScale();
  static void setTimeScale(float scale);  // negative values are treated as 0
  static uint64_t frameCount();           // frames whose time phase has run

  static void advance(double realSeconds);  // frame loop only
  static void reset();                      // back to the start of a run (tests, scene unload)
};

}  // namespace gb
