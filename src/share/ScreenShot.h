#pragma once
#include "platform/scene/Reflect.h"

namespace gb {

// An inert leftover of the scene: it removes itself from its node when started and leaves the
// node's other components alone.
class ScreenShot : public Component {
  GB_COMPONENT(ScreenShot)
 public:
  int32_t quality = 4;  // read by nothing

 protected:
  void onStart() override { destroySelf(); }
};

}  // namespace gb
