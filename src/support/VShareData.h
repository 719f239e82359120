#pragma once
#include "platform/scene/Reflect.h"

namespace gb {

// The message ids that MsgBase carries.
class VShareData : public Component {
  GB_COMPONENT(VShareData)
 public:
  static constexpr int MSG_SET_COLOR = 9001;
  static constexpr int MSG_SHOW_RATE_US = 9002;
  static constexpr int MSG_MOUSE_DOWN = 1001;
  static constexpr int MSG_MOUSE_DRAG = 1002;
  static constexpr int MSG_MOUSE_UP = 1003;
};

}  // namespace gb
