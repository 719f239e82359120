#pragma once
#include <cstdint>
#include <vector>

#include "platform/java/JavaBridge.h"

namespace gb {

// The phone's vibrator through the Java bridge. Set up once, before the first use: the player
// class, its current activity and the activity's "vibrator" service, all kept until the scene
// unloads. Errors of Java calls pass on to the caller. Nothing in the app's flows vibrates.
class Vibration {
 public:
  // A short buzz of DEFAULT_MILLISECONDS: the vibrator has no vibrate() without a length.
  static void Vibrate();
  static void Vibrate(int64_t milliseconds);
  static void Vibrate(const std::vector<int64_t>& pattern, int32_t repeat);  // off, on, ... ms; -1: once
  static bool HasVibrator() { return true; }  // an Android build always has the service
  static void Cancel();

  static constexpr int64_t DEFAULT_MILLISECONDS = 200;

 private:
  static JObject vibratorObject();  // sets up on the first call

  struct State {
    GlobalRef playerClass;
    GlobalRef currentActivity;
    GlobalRef vibrator;
  };
  static State state_;
  static const bool staticsRegistered_;
};

}  // namespace gb
