#pragma once

namespace gb {

// Keeps presented frames at least one refresh apart where the renderer does not wait for the
// display itself (SDL's software renderer on X11 presents at once), so that an animation costs
// a display's worth of frames instead of a whole core. A renderer that claims to wait is trusted
// until its presents come back far quicker than the refresh, several in a row.
class FramePacer {
 public:
  FramePacer(double refreshHz, bool presentWaits);  // refreshHz <= 0: unknown, 60 Hz

  // A frame is ready at `now` (seconds on a steady clock): how long to sleep before presenting
  // it, so that presents come one refresh apart.
  double delayBeforePresent(double now);

  double interval() const { return interval_; }
  bool pacing() const { return !presentWaits_; }

  static constexpr int kQuickPresentsToDistrust = 8;

 private:
  double interval_;
  bool presentWaits_;
  int quickPresents_ = 0;
  double lastPresent_ = -1;
  double lastDue_ = -1;
};

}  // namespace gb
