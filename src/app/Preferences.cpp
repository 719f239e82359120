#include "app/Preferences.h"

#include <memory>

#include "platform/rx/Subscription.h"
#include "platform/scene/Scene.h"
#include "platform/store/KeyValueStore.h"

namespace gb {

namespace {

struct Values {
  BoolValue soundEnabled{true};
  BoolValue vibrationEnabled{true};
  BoolValue cameraEnabled{false};
  BoolValue lightEnabled{true};
  SubscriptionBag dis;  // declared last: disposed before the values go
};

std::unique_ptr<Values>& storage() {
  static std::unique_ptr<Values> v;
  return v;
}

const bool registered = (Scene::addStaticReset([] { storage().reset(); }), true);

// Loads the switch from its key, then writes it back at once and at every change. `after` runs
// after each write (the camera/light exclusion).
void persist(Values& v, BoolValue& value, const char* key, int fallback,
             std::function<void(bool)> after = {}) {
  value.set(KeyValueStore::current().getInt(key, fallback) > 0);
  v.dis.add(value.subscribe([key, after = std::move(after)](const bool& on) {
    KeyValueStore::current().setInt(key, on ? 1 : 0);
    if (after) after(on);
  }));
}

// Created and loaded at first use.
Values& values() {
  auto& v = storage();
  if (v) return *v;
  v = std::make_unique<Values>();
  Values& s = *v;
  persist(s, s.soundEnabled, Preferences::SOUND_KEY, 1);
  persist(s, s.vibrationEnabled, Preferences::VIBRATION_KEY, 1);
  persist(s, s.cameraEnabled, Preferences::CAMERA_KEY, 0,
          [&s](bool camera) { s.lightEnabled.set(s.lightEnabled.value() && !camera); });
  persist(s, s.lightEnabled, Preferences::LIGHT_KEY, 1,
          [&s](bool light) { s.cameraEnabled.set(s.cameraEnabled.value() && !light); });
  return s;
}

}  // namespace

bool Preferences::loaded() { return storage() != nullptr; }

namespace {
std::optional<bool> storedSwitch(const char* key) {
  KeyValueStore& store = KeyValueStore::current();
  if (!store.hasKey(key)) return std::nullopt;
  return store.getInt(key, 1) > 0;  // read as the loading reads it
}
}  // namespace

std::optional<bool> Preferences::soundEnabledIfSet() {
  return loaded() ? std::optional<bool>(soundEnabled().value()) : storedSwitch(SOUND_KEY);
}

std::optional<bool> Preferences::vibrationEnabledIfSet() {
  return loaded() ? std::optional<bool>(vibrationEnabled().value()) : storedSwitch(VIBRATION_KEY);
}

BoolValue& Preferences::soundEnabled() { return values().soundEnabled; }
BoolValue& Preferences::vibrationEnabled() { return values().vibrationEnabled; }
BoolValue& Preferences::cameraEnabled() { return values().cameraEnabled; }
BoolValue& Preferences::lightEnabled() { return values().lightEnabled; }

}  // namespace gb
