#pragma once

namespace gb {

// The back key (Escape on a desktop, the Android back key). A press recorded by the backend or a
// script counts for the next frame: wentDown() is true for that whole frame, for everyone who asks.
class BackKey {
 public:
  static void press();       // backend or script
  static bool wentDown();    // in a frame in which the key went down
  static void beginFrame();  // frame loop: takes the presses recorded since the last frame
  static void reset();
};

}  // namespace gb
