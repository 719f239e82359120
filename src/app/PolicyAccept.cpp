/*
 * Runs as one pass at start: leave if the flag exists, otherwise freeze time, build the popup and
 * connect its toggle and button. The rest happens in their callbacks, ending in accept.
 */
#include "app/PolicyAccept.h"

#include "platform/device/Clock.h"
#include "platform/scene/Scene.h"
#include "platform/store/KeyValueStore.h"

namespace gb {

GB_REGISTER_COMPONENT(PolicyAccept, Component) {
  t.field("path", &PolicyAccept::path);
  t.field("policyPrefab", &PolicyAccept::policyPrefab);
}

void PolicyAccept::onStart() {
  if (KeyValueStore::current().hasKey(POLICY_KEY)) {
    destroySelf();
    return;
  }
  if (!path) path.reset(&node());
  if (!policyPrefab) throw Error("PolicyAccept on " + node().path() + " has no policyPrefab");

  timeScaleTemp = Time::timeScale();
  Time::setTimeScale(0);

  Node* popup = node().scene()->instantiate(*policyPrefab.root, path.get());
  popup->setLocalEuler({0, 0, 0});
  popup->setLocalScale({1, 1, 1});
  popup->setLocalPosition({0, 0, 0});
  // Activated before the searches below, which find only active elements.
  popup->setActive(true);

  yesBtn.reset(popup->getComponentInChildren<Button>());
  if (!yesBtn) throw Error("the policy popup " + popup->path() + " has no active button");
  // Hidden only after it has been found, and by hand, since the toggle's subscription does not
  // exist yet.
  yesBtn->node().setActive(false);

  toggleAccept.reset(popup->getComponentInChildren<Toggle>());
  if (!toggleAccept) throw Error("the policy popup " + popup->path() + " has no active toggle");
  toggleAccept->setIsOn(false);

  bindToLifetime(toggleAccept->onValueChanged().subscribe([this](bool on) { yesBtn->node().setActive(on); }));
  Ref<Node> popupRef(popup);
  bindToLifetime(yesBtn->onClick().subscribe([this, popupRef](Unit) { accept(popupRef.deref()); }));
}

void PolicyAccept::accept(Node& popup) {
  // The flag is stored first and the component destroyed last, since the steps between still use
  // its saved time scale and its node.
  KeyValueStore::current().setInt(POLICY_KEY, 1);
  Time::setTimeScale(timeScaleTemp);
  node().scene()->destroy(&popup);
  destroySelf();
}

}  // namespace gb
