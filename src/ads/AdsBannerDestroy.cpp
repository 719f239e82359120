#include "ads/AdsBannerDestroy.h"

#include "platform/scene/Scene.h"

namespace gb {

GB_REGISTER_COMPONENT(AdsBannerDestroy, Component) {}

void AdsBannerDestroy::onCreate() {
  node().setActive(false);  // out of this frame's drawing already; the node goes at its end
  node().scene()->destroy(&node());
}

}  // namespace gb
