/*
 * Passes a node's pointer callbacks on as streams, and claims presses and drags only while there
 * are subscribers, so an unused component leaves them to other handlers.
 */
#include "platform/ui/PointerEvents.h"

namespace gb {

GB_REGISTER_COMPONENT(PointerEvents, Component) {}

PointerEvents& PointerEvents::of(Node& node) {
  if (auto* p = node.getComponent<PointerEvents>()) return *p;
  return *node.addComponent<PointerEvents>();
}

bool PointerEvents::takesPress() const {
  return down_.subscriberCount() + up_.subscriberCount() + click_.subscriberCount() + drag_.subscriberCount() > 0;
}

bool PointerEvents::takesDrag() const { return drag_.subscriberCount() > 0; }

}  // namespace gb
