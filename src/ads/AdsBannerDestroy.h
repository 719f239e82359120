#pragma once
#include "platform/scene/Reflect.h"

namespace gb {

// Marks a placeholder of the banner's area in the screen layout: the node removes itself at its
// creation, so it never shows while the app runs.
class AdsBannerDestroy : public Component {
  GB_COMPONENT(AdsBannerDestroy)

 protected:
  void onCreate() override;
};

}  // namespace gb
