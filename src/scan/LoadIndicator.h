#pragma once
#include <vector>

#include "platform/scene/Reflect.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Image.h"

namespace gb {

// The analysing animation: while its node is active, `indicatorTrans` spins clockwise at one
// turn per `timeRotation` seconds, and every 2 × `timeFill` seconds a fill cycle runs: circle 0
// fills up over `timeFill`, then vanishes as circle 1 appears full and drains over `timeFill`.
// Every showing starts from no rotation and both circles empty. Hiding stops the spin and the
// cycles to come; a fill already running finishes on its own. Scaled time.
class LoadIndicator : public Component {
  GB_COMPONENT(LoadIndicator)
 public:
  float timeRotation = 0.5f;  // seconds per turn
  float timeFill = 1;         // seconds per fill, and per drain
  Ref<Node> indicatorTrans;   // the spinning node
  std::vector<Ref<Image>> circleL;  // [0] fills, [1] drains; at least two

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  void fillCycle();

  TweenPtr tween;  // the running spin
  SubscriptionBag dis;  // the fill timer of this showing
};

}  // namespace gb
