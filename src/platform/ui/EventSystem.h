#pragma once
#include "platform/math/Vec.h"
#include "platform/scene/Node.h"

namespace gb {

class Graphic;

// The one pointer of the run (mouse or first finger), in screen pixels with the origin at the
// bottom left. Backends, scripts and tests feed it; it hit-tests the current scene (screen
// overlays first, then canvases topmost first, children above parents, later siblings above
// earlier ones) and delivers to the elements' pointer handlers.
class EventSystem {
 public:
  static constexpr float kDragThreshold = 10;  // pixels before a drag handler above takes over

  static void pointerDown(Vec2 screenPoint);
  static void pointerMove(Vec2 screenPoint);
  static void pointerUp(Vec2 screenPoint);
  static void scroll(Vec2 screenPoint, Vec2 amount);  // wheel: units, up positive

  static Vec2 pointerPosition();  // the last known position
  static bool pointerHeld();

  // The topmost touch target at the point (honouring panels that block no raycasts, clipping
  // scroll views and hit-test filters), or nullptr.
  static Graphic* raycast(Vec2 screenPoint);
  // The node whose handler a press at the point would reach, or nullptr.
  static Node* pressTargetAt(Vec2 screenPoint);
  static Node* pressedNode();  // the node holding the current press, or nullptr

  static void reset();  // forgets the press (a new scene)
};

}  // namespace gb
