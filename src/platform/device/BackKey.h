#pragma once
#include <functional>

namespace gb {

// The back key (Escape on a desktop, the Android back key). A press recorded by the backend or a
// script counts for the next frame: wentDown() is true for that whole frame, for everyone who asks,
// unless the taker claimed it first (what covers the app, a full-screen ad, owns the key).
class BackKey {
 public:
  static void press();       // backend or script
  static bool wentDown();    // in a frame in which the key went down and nothing above took it
  static void beginFrame();  // frame loop: takes the presses recorded since the last frame
  static void reset();       // the presses; the taker stays
  // Asked once per press, on the main loop, before anyone sees it; true keeps the press from the
  // app. One taker: a later call replaces it, an empty function removes it.
  static void setTaker(std::function<bool()> taker);
};

}  // namespace gb
