#pragma once
#include <string>
#include <vector>

#include "platform/scene/Reflect.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Panel.h"

namespace gb {

// The screen flow that Game and its reduced twin UI share: the menu → choose → game panels with
// cross-fades, the chosen mode, the back key, and the menu's buttons. Every button handler but
// the two address buttons plays the tap sound first.
class ScreenFlow : public Component {
  GB_COMPONENT(ScreenFlow)
 public:
  Ref<Panel> menuCanvasGroup;
  Ref<Panel> chooseCanvasGroup;
  Ref<Panel> gameCanvasGroup;  // GameMode runs while it is active
  Ref<Panel> shareCanvasGroup;
  Ref<Node> shareRect;              // the screen region captured for sharing
  std::vector<Ref<Button>> btnChooseL;  // button i picks mode i
  int32_t choose = 0;               // 0 person scan, 1 animal scan, 2 sound board, 3 squeak
  std::string urlMoreGames;
  std::string urlPolicy;
  Ref<Image> soundImage;  // optional: the sound switch's picture, on or off as the switch and the player
  Ref<Image> vibroImage;  // optional: the vibration switch's picture, on or off as its setting

  void btnPlay();
  void btnChoose(int32_t num);
  void btnBack();
  void btnBack2();
  // mode 1 cross-fades (show in over 0.3 s, hide out, then inactive), 0 switches at once, any
  // other value moves no panel. A change takes the screens over: fades still running on them
  // stop, and every screen but `show` goes, not only `hide`, so that however quick the taps
  // exactly one screen is shown at rest.
  void changeScreen(Panel& show, Panel& hide, int32_t mode);
  // The one screen shown with no fade of the screens running, or null during a change.
  Panel* restingScreen() const;
  void btnMoreGames();
  void btnPolicy();
  void btnSound();  // flips the sound as shown: the switch, the player's mute and the picture
  void btnVibro();

  static constexpr float SHOW_FADE_SECONDS = 0.3f;

 protected:
  virtual float hideFadeSeconds() const = 0;
  // The last step of a screen change, once the panels are switched; the twin does nothing here.
  virtual void afterPanelSwitch(Panel& /*show*/) {}
  void wireModeButtons();  // clicks of btnChooseL[i] call btnChoose(i) for the component's life
  void onStart() override;
  void onUpdate() override;  // the back key: it acts only on the screen at rest

 private:
  struct Fade {
    Ref<Panel> panel;
    TweenPtr tween;
  };

  void showSoundLook();
  void showVibroLook();
  std::vector<Panel*> outgoing(Panel& show, Panel& hide) const;  // hide and every other active screen
  void stopFade(Panel& panel);
  void fade(Panel& panel, float to, float seconds);  // to 0 deactivates the panel at the end

  std::vector<Fade> fades_;  // at most one running per panel
  // Pictures of the game and its share panel that no other screen or template names: two taps
  // from the menu, so not decoded for the menu at start, and decoded ahead once it is left.
  std::vector<std::string> gamePictures_;
};

}  // namespace gb
