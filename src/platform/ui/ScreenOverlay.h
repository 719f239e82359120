#pragma once
#include <vector>

#include "platform/math/Vec.h"
#include "platform/ui/DrawList.h"

namespace gb {

enum class PointerPhase { Down, Move, Up };

// Something drawn above every canvas that may claim the pointer before the interface sees it
// (an ad network's full-screen overlay). Registered while it exists; the main loop only.
class ScreenOverlay {
 public:
  ScreenOverlay();
  virtual ~ScreenOverlay();
  ScreenOverlay(const ScreenOverlay&) = delete;
  ScreenOverlay& operator=(const ScreenOverlay&) = delete;

  virtual bool overlayVisible() const = 0;
  virtual void drawOverlay(DrawList& list, Vec2 screenSize) = 0;
  // A visible overlay that returns true for a Down keeps the whole press (moves and the up).
  virtual bool overlayPointer(PointerPhase phase, Vec2 screenPoint) = 0;
  // Whether a press at the point would be the overlay's, asked without pressing (a banner is
  // visible yet leaves the rest of the screen to the app).
  virtual bool overlayWouldTake(Vec2 /*screenPoint*/) const { return overlayVisible(); }
  // A back-key press, offered from the topmost visible overlay down before the app sees it;
  // true keeps it from the app and from the overlays below.
  virtual bool overlayBackKey() { return false; }
  // Whether it paints the whole screen opaque, so that nothing under it shows this frame.
  virtual bool overlayCoversScreen() const { return false; }

  static const std::vector<ScreenOverlay*>& all();  // in registration order, drawn in that order
};

}  // namespace gb
