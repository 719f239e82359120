#pragma once
#include <cstdint>
#include <vector>

#include "platform/java/JavaBridge.h"

namespace gb {

// The phone's vibrator through the Java bridge. Set up once, before the first use: the player
// class, its current activity, the activity's "vibrator" service and the phone's API level, all
// kept until the scene unloads. From API level 26 vibrations go through VibrationEffect. Errors of Java calls pass on to the caller. Nothing in the app's flows vibrates.
class Vibration {
 public:
  // A short buzz of DEFAULT_MILLISECONDS: the vibrator has no vibrate() without a length.
  static void Vibrate();
  static void Vibrate(int64_t milliseconds);
  static void Vibrate(const std::vector<int64_t>& pattern, int32_t repeat);  // off, on, ... ms; -1: once
  static bool HasVibrator() { return true; }  // an Android build always has the service
  static void Cancel();

  static constexpr int64_t DEFAULT_MILLISECONDS = 200;
  static constexpr int32_t EFFECT_API_LEVEL = 26;

 private:
  static JObject vibratorObject();  // sets up on the first call
  static void vibrateWith(const LocalRef& effect);  // API level 26 and later

  static constexpr const char* kEffectClass = "android.os.VibrationEffect";

  struct State {
    GlobalRef playerClass;
    GlobalRef currentActivity;
    GlobalRef vibrator;
    int32_t sdkInt = 0;  // android.os.Build$VERSION.SDK_INT
  };
  static State state_;
  static const bool staticsRegistered_;
};

}  // namespace gb
