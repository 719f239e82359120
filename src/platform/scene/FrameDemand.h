#pragma once
#include <functional>
#include <limits>
#include <vector>

namespace gb {

// How soon the window loop must run its next frame, so that it can wait for input instead of
// redrawing a screen on which nothing moves. The framework's services answer for themselves
// (tweens that play, timers and frame routines that come due, work posted to the main loop);
// the backends add what only they know (a sound playing, the microphone, an ad's countdown).
class FrameDemand {
 public:
  static constexpr double kNow = 0;
  static constexpr double kNever = std::numeric_limits<double>::infinity();
  static constexpr double kLongestWait = 1;  // seconds: whatever changes unannounced shows by then

  using Source = std::function<double()>;  // real seconds until it needs a frame; kNow, kNever
  void add(Source source);

  // Real seconds until a frame is needed: the soonest of the framework and the sources.
  double secondsUntilNextFrame() const;
  static double framework();

  // The loop asks after each frame how long it may wait for input now (0: go on at once). A
  // frame that finds nothing due still gets one more after it, as a change made by one frame's
  // handling may show only in the next frame's (a button's tint follows its state there); the
  // wait after that lasts until the soonest deadline, at most kLongestWait. `hadInput`: that
  // frame handled input.
  double waitAfterFrame(bool hadInput);

 private:
  std::vector<Source> sources_;
  bool lastIdle_ = false;
};

}  // namespace gb
