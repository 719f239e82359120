#include "share/Vibration.h"

#include "platform/java/BridgeAccess.h"
#include "platform/java/PlayerClass.h"
#include "platform/scene/Scene.h"

namespace gb {

Vibration::State Vibration::state_;
const bool Vibration::staticsRegistered_ = (Scene::addStaticReset([] { state_ = State{}; }), true);

JObject Vibration::vibratorObject() {
  if (!state_.vibrator) {
    JavaBridge& java = javaBridge();
    State s;
    s.playerClass = java.newGlobalRef(java.findClass(kPlayerClass).get());
    s.currentActivity = java.newGlobalRef(
        java.getStaticObject(s.playerClass.get(), "currentActivity", "android.app.Activity").get());
    s.vibrator = java.newGlobalRef(
        java.callObject(s.currentActivity.get(), "getSystemService", "java.lang.Object", {"vibrator"}).get());
    state_ = std::move(s);
  }
  return state_.vibrator.get();
}

void Vibration::Vibrate() { Vibrate(DEFAULT_MILLISECONDS); }

void Vibration::Vibrate(int64_t milliseconds) {
  javaBridge().callVoid(vibratorObject(), "vibrate", {milliseconds});
}

void Vibration::Vibrate(const std::vector<int64_t>& pattern, int32_t repeat) {
  javaBridge().callVoid(vibratorObject(), "vibrate", {pattern, repeat});
}

void Vibration::Cancel() { javaBridge().callVoid(vibratorObject(), "cancel"); }

}  // namespace gb
