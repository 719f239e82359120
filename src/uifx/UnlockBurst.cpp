/*
 * Each enable starts three equally long tweens on the node: growth, an optional panel fade and the
 * final destruction.
 */
#include "uifx/UnlockBurst.h"

#include "platform/scene/Scene.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Panel.h"

namespace gb {

GB_REGISTER_COMPONENT(UnlockBurst, Component) {
  t.field("time", &UnlockBurst::time).field("fromScale", &UnlockBurst::fromScale).field("toScale", &UnlockBurst::toScale);
}

void UnlockBurst::onEnable() {
  Node* self = &node();
  self->setLocalScale({fromScale, fromScale, 1});
  // OutBack overshoots toScale shortly before the end and settles back on it.
  Tweens::to<float>(fromScale, toScale, time, [self](const float& s) { self->setLocalScale({s, s, 1}); }, self)
      ->setEase(Ease::OutBack);
  Panel* panel = getComponent<Panel>();
  if (panel)
    Tweens::to<float>(1, 0, time, [panel](const float& a) { panel->setAlpha(a); }, panel)->setEase(Ease::InQuad);
  // The scene is checked when the call fires, since a node without one cannot be destroyed through
  // it.
  Tweens::delayedCall(time, [self] {
    if (self->scene()) self->scene()->destroy(self);
  })->setTarget(self);
}

}  // namespace gb
