/*
 * Keeps an item locked until the ads popup reports OK, and remembers the state in the key-value
 * store under `prefsName`, where 1 means open. A press opens the popup, its OK event reaches
 * unlock, and unlock sets `isOpen`, whose subscription calls Show to store the state and switch
 * the overlay. That subscription lives only while the component is enabled, so unlock writes the
 * store itself otherwise.
 */
#include "ads/Rubbish.h"

#include <algorithm>

#include "ads/VAdsPopup.h"
#include "platform/device/Log.h"
#include "platform/scene/Scene.h"
#include "platform/store/KeyValueStore.h"
#include "support/VLab.h"
#include "support/VSound.h"

namespace gb {

GB_REGISTER_COMPONENT(Rubbish, Component) {
  t.field("btn", &Rubbish::btn)
      .field("lockObj", &Rubbish::lockObj)
      .field("isOpen", &Rubbish::isOpen)
      .field("prefsName", &Rubbish::prefsName)
      .field("celebrateClip", &Rubbish::celebrateClip)
      .field("celebratePrefab", &Rubbish::celebratePrefab);
}

void Rubbish::onEnable() {
  if (!btn) btn.reset(getComponent<Button>());
  if (!btn) throw Error("Rubbish on " + node().path() + " has no button");
  if (!lockObj) lockObj.reset(VLab::findChildObj(btn->node(), kLockName));
  if (!lockObj) throw Error("Rubbish on " + node().path() + ": no node named \"lock\" under " + btn->node().path());
  if (prefsName.empty()) throw Error("Rubbish on " + node().path() + " has no prefsName");
  // Read before subscribing, because Show writes back whatever value it is handed. A missing key,
  // or a value other than 1, counts as locked.
  isOpen.set(KeyValueStore::current().getInt(prefsName, 0) == 1);
  bindUntilDisable(isOpen.subscribe([this](const bool& b) { Show(b); }));
  bindUntilDisable(btn->onClick().subscribe([this](const Unit&) { btnPress(); }));
  // Makes the next update move the overlay even if the child count has not changed.
  watched_ = false;
}

void Rubbish::onUpdate() {
  Node* parent = node().parent();
  size_t count = parent ? parent->childCount() : 0;
  if (watched_ && count == watchedCount_) return;
  watched_ = true;
  watchedCount_ = count;
  lockObj->setAsLastSibling();
}

void Rubbish::Show(bool b) {
  KeyValueStore::current().setInt(prefsName, b ? 1 : 0);
  lockObj->setActive(!b);
}

void Rubbish::btnPress() {
  VSound::Tap();
  VAdsPopup::Init(3, 0, 0, 0);
  Ref<Rubbish> self(this);
  // The key is copied into the closure and unlock is static, so the reward can be stored even when
  // the item is gone.
  VAdsPopup::disPopup().add(VAdsPopup::eventOk().subscribe([self, key = prefsName](const bool&) { unlock(self, key); }));
}

void Rubbish::unlock(const Ref<Rubbish>& item, const std::string& key) {
  if (item && item->isActiveAndEnabled()) {
    // Read before the set, so an item already open is not celebrated again.
    bool opens = !item->isOpen.value();
    item->isOpen.set(true);  // Show stores it and hides the overlay
    if (opens) item->celebrate();
    return;
  }
  // Hidden or gone while the video played: the reward is stored under the item's key all the
  // same, and the next enable reads it and shows the item open.
  Log::info("Rubbish: " + key + " unlocked while its item was " + (item ? "hidden" : "gone"));
  KeyValueStore::current().setInt(key, 1);
  if (item) item->isOpen.set(true);
}

void Rubbish::celebrate() {
  if (celebrateClip) VSound::Play(celebrateClip);
  // The burst goes beside the overlay, not under it, as Show has just made the overlay inactive.
  Node* parent = lockObj->parent();
  if (!celebratePrefab || !parent || !parent->scene()) return;
  Node* burst = parent->scene()->instantiate(*celebratePrefab.root, parent);
  RectTransform& r = burst->rect();
  const RectTransform& lock = lockObj->rect();
  Vec2 size = lockObj->rectSize();
  float side = std::min(size.x, size.y);
  r.anchorMin = lock.anchorMin;
  r.anchorMax = lock.anchorMax;
  r.pivot = {0.5f, 0.5f};
  // The overlay's centre, whatever its pivot: its pivot point moved by half its size.
  r.anchoredPosition = lock.anchoredPosition + Vec2{(0.5f - lock.pivot.x) * size.x, (0.5f - lock.pivot.y) * size.y};
  // The anchors' span is subtracted to leave a square. With a 100 × 60 overlay whose anchors span
  // 200 × 150 of the parent, `side` is 60 and the delta is (-140, -90).
  r.sizeDelta = Vec2{side, side} - (lock.anchorMax - lock.anchorMin) * parent->rectSize();
  burst->setAsLastSibling();
}

}  // namespace gb
