#pragma once
#include <vector>

#include "platform/scene/Reflect.h"

namespace gb {

// The rectangle a share or save captures, fitted to what the screen shows of its own result:
// the union of the parts that are visible (active, not fully transparent), widened by margin and
// kept inside the parent's rectangle. With no part visible the rectangle stays as the scene put
// it. The controls and the ads are simply not among the parts.
class ShareCard : public Component {
  GB_COMPONENT(ShareCard)
 public:
  void fit();  // now; the capture calls it just before it reads the screen

  std::vector<Ref<Node>> partL;
  float margin = 30;  // units around the parts
};

}  // namespace gb
