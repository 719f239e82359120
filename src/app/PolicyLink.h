#pragma once
#include "platform/scene/Reflect.h"

namespace gb {

// The policy popup's link: opens the privacy-policy address that Game carries, so the scene
// names that address in one place.
class PolicyLink : public Component {
  GB_COMPONENT(PolicyLink)
 public:
  void btnPolicy();  // throws gb::Error when there is no Game
};

}  // namespace gb
