#include "platform/backend/sdl/FramePacer.h"

namespace gb {

FramePacer::FramePacer(double refreshHz, bool presentWaits)
    : interval_(1.0 / (refreshHz > 0 ? refreshHz : 60.0)), presentWaits_(presentWaits) {}

double FramePacer::delayBeforePresent(double now) {
  if (presentWaits_) {
    // A present that waits for the display comes back about one refresh after the last.
    bool quick = lastPresent_ >= 0 && now - lastPresent_ < interval_ * 0.5;
    quickPresents_ = quick ? quickPresents_ + 1 : 0;
    lastPresent_ = now;
    if (quickPresents_ < kQuickPresentsToDistrust) return 0;
    presentWaits_ = false;
  }
  // Presents one interval apart: the next is due one interval after the last was due. A frame
  // that comes late (a slow frame, a wait for input) starts the schedule again from itself
  // rather than letting the ones after it catch up in a burst.
  double due = lastDue_ < 0 ? now : lastDue_ + interval_;
  if (now >= due) {
    lastDue_ = now;
    return 0;
  }
  lastDue_ = due;
  return due - now;
}

}  // namespace gb
