#include "ads/Rubbish.h"

#include "ads/VAdsPopup.h"
#include "platform/device/Log.h"
#include "platform/store/KeyValueStore.h"
#include "support/VLab.h"
#include "support/VSound.h"

namespace gb {

GB_REGISTER_COMPONENT(Rubbish, Component) {
  t.field("btn", &Rubbish::btn)
      .field("lockObj", &Rubbish::lockObj)
      .field("isOpen", &Rubbish::isOpen)
      .field("prefsName", &Rubbish::prefsName);
}

void Rubbish::onEnable() {
  if (!btn) btn.reset(getComponent<Button>());
  if (!btn) throw Error("Rubbish on " + node().path() + " has no button");
  if (!lockObj) lockObj.reset(VLab::findChildObj(btn->node(), kLockName));
  if (!lockObj) throw Error("Rubbish on " + node().path() + ": no node named \"lock\" under " + btn->node().path());
  if (prefsName.empty()) throw Error("Rubbish on " + node().path() + " has no prefsName");
  isOpen.set(KeyValueStore::current().getInt(prefsName, 0) == 1);
  bindUntilDisable(isOpen.subscribe([this](const bool& b) { Show(b); }));
  bindUntilDisable(btn->onClick().subscribe([this](const Unit&) { btnPress(); }));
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
  VAdsPopup::disPopup().add(VAdsPopup::eventOk().subscribe([self, key = prefsName](const bool&) { unlock(self, key); }));
}

void Rubbish::unlock(const Ref<Rubbish>& item, const std::string& key) {
  if (item && item->isActiveAndEnabled()) {
    item->isOpen.set(true);  // Show stores it and hides the overlay
    return;
  }
  // Hidden or gone while the video played: the reward is stored under the item's key all the
  // same, and the next enable reads it and shows the item open.
  Log::info("Rubbish: " + key + " unlocked while its item was " + (item ? "hidden" : "gone"));
  KeyValueStore::current().setInt(key, 1);
  if (item) item->isOpen.set(true);
}

}  // namespace gb
