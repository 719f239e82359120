#include "app/ScreenFlow.h"

#include "ads/AdmobController.h"
#include "app/Preferences.h"
#include "platform/device/Application.h"
#include "platform/device/BackKey.h"
#include "platform/device/UrlOpener.h"
#include "platform/tween/Tween.h"
#include "support/VSound.h"

namespace gb {

GB_REGISTER_COMPONENT(ScreenFlow, Component) {
  t.field("menuCanvasGroup", &ScreenFlow::menuCanvasGroup)
      .field("chooseCanvasGroup", &ScreenFlow::chooseCanvasGroup)
      .field("gameCanvasGroup", &ScreenFlow::gameCanvasGroup)
      .field("shareCanvasGroup", &ScreenFlow::shareCanvasGroup)
      .field("shareRect", &ScreenFlow::shareRect)
      .field("btnChooseL", &ScreenFlow::btnChooseL)
      .field("choose", &ScreenFlow::choose)
      .field("urlMoreGames", &ScreenFlow::urlMoreGames)
      .field("urlPolicy", &ScreenFlow::urlPolicy)
      .field("soundImage", &ScreenFlow::soundImage);
  t.handler("btnPlay", &ScreenFlow::btnPlay)
      .handler("btnChoose", &ScreenFlow::btnChoose)
      .handler("btnBack", &ScreenFlow::btnBack)
      .handler("btnBack2", &ScreenFlow::btnBack2)
      .handler("btnMoreGames", &ScreenFlow::btnMoreGames)
      .handler("btnPolicy", &ScreenFlow::btnPolicy)
      .handler("btnSound", &ScreenFlow::btnSound)
      .handler("btnVibro", &ScreenFlow::btnVibro);
}

void ScreenFlow::wireModeButtons() {
  for (size_t i = 0; i < btnChooseL.size(); ++i) {
    int32_t mode = int32_t(i);
    bindToLifetime(btnChooseL[i]->onClick().subscribe([this, mode](const Unit&) { btnChoose(mode); }));
  }
}

void ScreenFlow::onStart() { showSoundLook(); }

void ScreenFlow::onUpdate() {
  if (!BackKey::wentDown()) return;
  // The menu asks only for the active flag: a press while it still fades ends the app too.
  if (menuCanvasGroup->node().activeSelf()) Application::requestQuit();
  if (chooseCanvasGroup->node().activeSelf() && chooseCanvasGroup->alpha == 1) btnBack2();
  if (gameCanvasGroup->node().activeSelf() && gameCanvasGroup->alpha == 1) btnBack();
}

void ScreenFlow::btnPlay() {
  VSound::Tap();
  changeScreen(*chooseCanvasGroup, *menuCanvasGroup, 1);
}

void ScreenFlow::btnChoose(int32_t num) {
  VSound::Tap();
  choose = num;
  changeScreen(*gameCanvasGroup, *chooseCanvasGroup, 1);
}

void ScreenFlow::btnBack() {
  VSound::Tap();
  changeScreen(*menuCanvasGroup, *gameCanvasGroup, 1);
}

void ScreenFlow::btnBack2() {
  VSound::Tap();
  changeScreen(*menuCanvasGroup, *chooseCanvasGroup, 1);
}

void ScreenFlow::changeScreen(Panel& show, Panel& hide, int32_t mode) {
  AdmobController::SceneLoading();
  if (mode == 1) {
    show.setAlpha(0);
    show.node().setActive(true);
    Tweens::to<float>(0, 1, SHOW_FADE_SECONDS, [&show](const float& a) { show.setAlpha(a); }, &show);
    Tweens::to<float>(hide.alpha, 0, hideFadeSeconds(), [&hide](const float& a) { hide.setAlpha(a); }, &hide)
        ->onComplete([h = Ref<Panel>(&hide)] {
          if (h) h->node().setActive(false);
        });
  } else if (mode == 0) {
    hide.setAlpha(0);
    show.setAlpha(1);
    hide.node().setActive(false);
    show.node().setActive(true);
  }
  afterPanelSwitch(show);
}

void ScreenFlow::btnMoreGames() { UrlOpener::open(urlMoreGames); }

void ScreenFlow::btnPolicy() { UrlOpener::open(urlPolicy); }

void ScreenFlow::btnSound() {
  VSound::Tap();
  BoolValue& sound = Preferences::soundEnabled();
  sound.set(!sound.value());
  VSound::setMute(!sound.value());
  showSoundLook();
}

void ScreenFlow::btnVibro() {
  VSound::Tap();
  BoolValue& vibration = Preferences::vibrationEnabled();
  vibration.set(!vibration.value());
}

void ScreenFlow::showSoundLook() {
  if (soundImage) soundImage->setSprite(Sprite::load(VSound::mute() ? "pictures/sound_off" : "pictures/sound_on"));
}

}  // namespace gb
