#pragma once
#include "platform/scene/Reflect.h"

namespace gb {

// The celebration of something that opens: its node grows from fromScale to toScale while its
// Panel fades out, then the node destroys itself. Scaled time, so it waits behind a frozen popup.
class UnlockBurst : public Component {
  GB_COMPONENT(UnlockBurst)
 public:
  float time = 0.8f;  // seconds
  float fromScale = 0.4f;
  float toScale = 1.3f;

 protected:
  void onEnable() override;
};

}  // namespace gb
