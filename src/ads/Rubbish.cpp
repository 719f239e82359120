#include "ads/Rubbish.h"

#include "ads/VAdsPopup.h"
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
  VAdsPopup::disPopup().add(VAdsPopup::eventOk().subscribe([self](const bool&) {
    if (self) self->isOpen.set(true);
  }));
}

}  // namespace gb
