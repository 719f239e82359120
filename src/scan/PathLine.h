#pragma once
#include <vector>

#include "platform/math/Vec.h"
#include "platform/scene/Reflect.h"

namespace gb {

// The point history of the live curve, oldest first; a press keeps at most 40 points.
struct PathLine {
  std::vector<Vec3> v3List;

  static void describe(TypeBuilder<PathLine>& t) { t.field("v3List", &PathLine::v3List); }
};

}  // namespace gb
