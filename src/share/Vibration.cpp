/*
 * Sends vibration calls to a Java service object that is looked up lazily and cached in one shared
 * state. Both timed forms go through vibratorObject first, then choose by the cached API level
 * between the plain vibrate call and an effect object passed to vibrateWith. A scene reset empties
 * the cache, and the next call fills it again.
 */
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
    // Filled locally and moved in whole: a Java call that throws midway leaves state_ empty, so
    // the next call starts over.
    State s;
    s.playerClass = java.newGlobalRef(java.findClass(kPlayerClass).get());
    s.currentActivity = java.newGlobalRef(
        java.getStaticObject(s.playerClass.get(), "currentActivity", "android.app.Activity").get());
    s.vibrator = java.newGlobalRef(
        java.callObject(s.currentActivity.get(), "getSystemService", "java.lang.Object", {"vibrator"}).get());
    s.sdkInt = androidApiLevel();
    state_ = std::move(s);
  }
  return state_.vibrator.get();
}

void Vibration::Vibrate() { Vibrate(DEFAULT_MILLISECONDS); }

void Vibration::Vibrate(int64_t milliseconds) {
  JavaBridge& java = javaBridge();
  // Must come before sdkInt is read, which is 0 until the setup has run and would select the old
  // call.
  JObject vibrator = vibratorObject();
  if (state_.sdkInt < EFFECT_API_LEVEL) return java.callVoid(vibrator, "vibrate", {milliseconds});
  LocalRef effectClass = java.findClass(kEffectClass);
  int32_t amplitude = java.getStaticInt(effectClass.get(), "DEFAULT_AMPLITUDE");
  vibrateWith(java.callStaticObject(effectClass.get(), "createOneShot", kEffectClass, {milliseconds, amplitude}));
}

// {0, 100, 50, 100} with -1 buzzes 100 ms, rests 50 and buzzes 100; a repeat of 0 loops from the
// first entry until Cancel.
void Vibration::Vibrate(const std::vector<int64_t>& pattern, int32_t repeat) {
  JavaBridge& java = javaBridge();
  JObject vibrator = vibratorObject();
  if (state_.sdkInt < EFFECT_API_LEVEL) return java.callVoid(vibrator, "vibrate", {pattern, repeat});
  LocalRef effectClass = java.findClass(kEffectClass);
  vibrateWith(java.callStaticObject(effectClass.get(), "createWaveform", kEffectClass, {pattern, repeat}));
}

void Vibration::vibrateWith(const LocalRef& effect) {
  javaBridge().callVoid(state_.vibrator.get(), "vibrate", {JArg(effect, kEffectClass)});
}

void Vibration::Cancel() { javaBridge().callVoid(vibratorObject(), "cancel"); }

}  // namespace gb
