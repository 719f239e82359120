#pragma once
#include "platform/math/Vec.h"

namespace gb {

// Implemented by a component on an element's node to refine its hit area: hit testing asks it
// for every screen point (pixels, origin bottom left) inside the element's rectangle. An error
// it throws is logged and counts as no hit.
class HitTestFilter {
 public:
  virtual ~HitTestFilter() = default;
  virtual bool isRaycastLocationValid(Vec2 screenPoint) = 0;
};

}  // namespace gb
