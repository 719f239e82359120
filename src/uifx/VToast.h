#pragma once
#include <string>

#include "platform/scene/Node.h"

namespace gb {

// A short message near the bottom of the screen for two seconds of real time (it goes away also
// while the time scale is 0). The overlay is built node by node on every call and destroyed
// afterwards; a new toast replaces the one on screen at once. It never takes touches.
class VToast {
 public:
  static constexpr float showTime = 2.0f;              // seconds on screen, real time
  static constexpr const char* kTweenId = "toast";     // the pending removal's tween id

  // Shows messageRu on a Russian device when it is not empty, else messageEn. Throws gb::Error
  // when no scene is loaded.
  static void Show(const std::string& messageEn, const std::string& messageRu);

  static Ref<Node> staticObj;  // the overlay's root while a toast is on screen

 private:
  static void ShowToast(const std::string& messageTxt);
};

}  // namespace gb
