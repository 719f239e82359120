#pragma once
#include <array>
#include <optional>

#include "platform/math/Vec.h"
#include "platform/scene/Node.h"
#include "platform/ui/DrawList.h"

namespace gb {

// Where an interface element's rectangle lies on the screen (pixels, origin bottom left), and
// the way back from a screen point into the rectangle's own units. Valid once the element's
// canvas has placed itself (every frame, and whenever the interface is laid out).
class UiRect {
 public:
  static std::array<Vec2, 4> screenCorners(const Node& n);  // lower-left, lower-right, upper-right, upper-left
  static RectF screenRect(const Node& n);                    // the corners' bounding box
  static Vec2 pivotOnScreen(const Node& n);
  // The screen point in the rectangle's own units relative to its pivot, honouring rotation and
  // scale; nullopt when the element is squashed to nothing (a zero scale).
  static std::optional<Vec2> screenPointToLocal(const Node& n, Vec2 screenPoint);
  static bool containsScreenPoint(const Node& n, Vec2 screenPoint);
};

}  // namespace gb
