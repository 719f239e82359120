#pragma once
#include <vector>

#include "platform/scene/Reflect.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Image.h"

namespace gb {

// The analysing animation: while its node is active, `indicatorTrans` spins clockwise at one
// turn per `timeRotation` seconds, and every 2 × `timeFill` seconds a fill cycle runs: circle 0
// fills up over `timeFill`, then vanishes as circle 1 appears full and drains over `timeFill`.
// Every showing starts from no rotation and both circles empty. Hiding stops the spin, the fill
// under way and the cycles to come, so nothing of one showing writes into the next. Scaled time.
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
  void track(TweenPtr fill);

  TweenPtr tween;  // the running spin
  SubscriptionBag dis;  // the fill timer of this showing
  std::vector<TweenPtr> fills_;  // this showing's fills and drains, stopped with it
};

}  // namespace gb
