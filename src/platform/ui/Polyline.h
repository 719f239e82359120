#pragma once
#include <string>
#include <vector>

#include "platform/math/Vec.h"
#include "platform/scene/Reflect.h"
#include "platform/ui/DrawList.h"

namespace gb {

// A line through ordered points in its node's own space (z is carried but not drawn), drawn as
// a thick polyline. It sorts with the scaled canvases by drawing layer and order, above a canvas
// of the same layer and order; panel alphas above its node apply.
class Polyline : public Component {
  GB_COMPONENT(Polyline)
 public:
  std::vector<Vec3> positions;
  float width = 4;  // in the node's own units
  Color color{1, 1, 1, 1};
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;

  int positionCount() const { return int(positions.size()); }
  void setPositionCount(int n);        // growing appends (0, 0, 0), shrinking drops the last
  void setPosition(int i, Vec3 p);     // throws gb::Error outside [0, positionCount)
  Vec3 position(int i) const;          // the same check
  void setSortingLayer(const std::string& name, int order);  // throws gb::Error for an unknown layer

  void populate(DrawList& list) const;

  static const std::vector<Polyline*>& enabledLines();  // in the order they were enabled

 protected:
  void onEnable() override;
  void onDisable() override;
};

}  // namespace gb
