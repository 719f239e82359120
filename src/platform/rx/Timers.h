#pragma once
#include <functional>

#include "platform/rx/Subject.h"
#include "platform/rx/Subscription.h"

namespace gb {

enum class TimeKind { Scaled, Real };

// Timers fire on the main loop in the time phase of a frame. Scaled timers follow the global
// time scale; real ones say so. Disposing the subscription cancels the timer.
class Timers {
 public:
  // Once, `seconds` after now.
  static Subscription after(double seconds, std::function<void()> fn, TimeKind kind = TimeKind::Scaled);
  // Every `period`, the first tick one period after now.
  static Subscription interval(double period, std::function<void()> fn, TimeKind kind = TimeKind::Scaled);
  // A tick at once (inside this call), then every `period`, `count` ticks in all.
  static Subscription tickSeries(double period, int count, std::function<void()> fn,
                                 TimeKind kind = TimeKind::Scaled);
  // Once `frames` more frames have been drawn completely: in the time phase of the frame after
  // the last of them, so that what those frames drew (and read back) is done.
  static Subscription afterFrames(int frames, std::function<void()> fn);

  static void step();      // frame loop: after the clocks advanced
  static void clear();     // drops every timer (scene unload)
  static size_t count();   // live timers
  // Real seconds until the soonest timer is due: 0 for one that counts frames or is overdue;
  // infinity without timers, and for scaled ones while time stands still.
  static double secondsUntilDue();
};

// The moment after a frame has been drawn completely, when screen read-back is valid.
class FrameEvents {
 public:
  static EventStream<Unit>& endOfFrame();
  static void emitEndOfFrame();  // frame loop only
  static uint64_t framesDrawn();  // end-of-frame moments so far
  static void reset();
};

}  // namespace gb
