#pragma once
#include <string>

#include "app/ScreenFlow.h"
#include "platform/device/LocalTime.h"

namespace gb {

// The root of the app's screen flow: one instance, reachable through `instance` from its
// creation. It wires the mode buttons and keeps the screen awake from its creation, and serves
// the share panel's buttons, which hide that panel for the two frames of a screen capture.
class Game : public ScreenFlow {
  GB_COMPONENT(Game)
 public:
  static Ref<Game> instance;

  void btnShare();      // shares the picture of shareRect with a text
  void btnSaveImage();  // saves the picture of shareRect to the gallery

  // "img_" + the scaled running time in milliseconds as a float's default text, without its ".".
  static std::string shareFileName(float secondsSinceStart);
  static std::string shareText();  // in the device language
  // "img_yyyy-MM-dd HH_mm_ss.png" of the local date and time.
  static std::string saveFileName(const LocalDateTime& now);
  static std::string savePathText();  // "/" + the app's name + "/"

  static constexpr int SHARE_HIDDEN_FRAMES = 2;
  static constexpr float HIDE_FADE_SECONDS = 0.3f;

 protected:
  float hideFadeSeconds() const override { return HIDE_FADE_SECONDS; }
  void afterPanelSwitch(Panel& show) override;  // the shown panel's elements snap and animate in
  void onCreate() override;
  void onDestroy() override;

 private:
  void showShareAfterCapture();  // SHARE_HIDDEN_FRAMES from now, whatever the capture does

  Subscription shareShow_;  // brings the share panel back after a capture
};

}  // namespace gb
