#pragma once
#include <optional>

#include "platform/rx/ObservableValue.h"

namespace gb {

// The app's four switches, each kept in the key-value store as 1 (on) or 0 (off) and written at
// every change. They are read from the store the first time any of them is used; the camera and
// light switches exclude each other (turning one on turns the other off).
class Preferences {
 public:
  static BoolValue& soundEnabled();      // "SoundEnabled", on when missing
  static BoolValue& vibrationEnabled();  // "VibrationEnabled", on when missing
  static BoolValue& cameraEnabled();     // "CameraEnabled", off when missing
  static BoolValue& lightEnabled();      // "LightEnabled", on when missing

  static bool loaded();  // whether the first use has happened in this scene
  // The sound switch without loading the switches: its value once loaded, else the stored one,
  // and none while nothing is stored under its key.
  static std::optional<bool> soundEnabledIfSet();
  static std::optional<bool> vibrationEnabledIfSet();  // the same for the vibration switch

  static constexpr const char* SOUND_KEY = "SoundEnabled";
  static constexpr const char* VIBRATION_KEY = "VibrationEnabled";
  static constexpr const char* CAMERA_KEY = "CameraEnabled";
  static constexpr const char* LIGHT_KEY = "LightEnabled";
};

}  // namespace gb
