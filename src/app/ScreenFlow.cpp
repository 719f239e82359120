#include "app/ScreenFlow.h"

#include <set>

#include "ads/AdmobController.h"
#include "app/LocalPage.h"
#include "app/Preferences.h"
#include "platform/device/Application.h"
#include "platform/device/BackKey.h"
#include "platform/device/Log.h"
#include "platform/device/UrlOpener.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Sprite.h"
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
      .field("soundImage", &ScreenFlow::soundImage)
      .field("vibroImage", &ScreenFlow::vibroImage);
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

void ScreenFlow::onStart() {
  // A stored switch decides over a player's mute that disagrees with it (a damaged store), so that
  // picture, switch and sound agree from the first frame and the first press flips all three.
  std::optional<bool> sound = Preferences::soundEnabledIfSet();
  if (sound && VSound::mute() == *sound) VSound::setMute(!*sound);
  showSoundLook();
  showVibroLook();
  // Every picture of the scene outside the game and its share panel, and of the templates (a
  // popup may come on any screen), is near.
  std::vector<const Node*> game;
  for (Panel* p : {gameCanvasGroup.get(), shareCanvasGroup.get()})
    if (p) game.push_back(&p->node());
  std::set<std::string> near;
  if (Scene* scene = node().scene()) {
    for (auto& path : Sprite::picturesUnder(scene->root(), game)) near.insert(path);
    for (auto& path : Sprite::picturesUnder(scene->templateRoot())) near.insert(path);
  }
  gamePictures_.clear();
  for (const Node* g : game)
    for (auto& path : Sprite::picturesUnder(*g))
      if (!near.contains(path)) gamePictures_.push_back(path);
  Sprite::postpone(gamePictures_);
}

void ScreenFlow::onUpdate() {
  if (!BackKey::wentDown()) return;
  // During a change the key waits for nobody: it would act on a screen that is on its way out,
  // and from the outgoing menu it would end the app while another screen comes in.
  Panel* at = restingScreen();
  if (!at) return;
  if (at == menuCanvasGroup.get()) Application::requestQuit();
  else if (at == chooseCanvasGroup.get()) btnBack2();
  else if (at == gameCanvasGroup.get()) btnBack();
}

Panel* ScreenFlow::restingScreen() const {
  for (auto& f : fades_)
    if (f.panel && f.tween->isActive()) return nullptr;
  Panel* at = nullptr;
  for (Panel* p : {menuCanvasGroup.get(), chooseCanvasGroup.get(), gameCanvasGroup.get()}) {
    if (!p || !p->node().activeSelf() || p->alpha != 1) continue;
    if (at) return nullptr;  // two at once is no rest; the next change mends it
    at = p;
  }
  return at;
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
  if (&show != menuCanvasGroup.get()) Sprite::decodeAhead(gamePictures_);
  if (mode == 1) {
    std::vector<Panel*> out = outgoing(show, hide);
    stopFade(show);
    show.setAlpha(0);
    show.node().setActive(true);
    fade(show, 1, SHOW_FADE_SECONDS);
    for (Panel* p : out) {
      stopFade(*p);
      fade(*p, 0, hideFadeSeconds());
    }
  } else if (mode == 0) {
    std::vector<Panel*> out = outgoing(show, hide);
    stopFade(show);
    for (Panel* p : out) {
      stopFade(*p);
      p->setAlpha(0);
      p->node().setActive(false);
    }
    show.setAlpha(1);
    show.node().setActive(true);
  }
  afterPanelSwitch(show);
}

std::vector<Panel*> ScreenFlow::outgoing(Panel& show, Panel& hide) const {
  std::vector<Panel*> out;
  if (&hide != &show) out.push_back(&hide);
  for (Panel* p : {menuCanvasGroup.get(), chooseCanvasGroup.get(), gameCanvasGroup.get()})
    if (p && p != &show && p != &hide && p->node().activeSelf()) out.push_back(p);
  return out;
}

void ScreenFlow::stopFade(Panel& panel) {
  std::erase_if(fades_, [&panel](Fade& f) {
    if (f.panel && f.panel.get() != &panel && f.tween->isActive()) return false;
    f.tween->kill();  // superseded: its completion must not hide what the new change shows
    return true;
  });
}

void ScreenFlow::fade(Panel& panel, float to, float seconds) {
  Ref<Panel> ref(&panel);
  TweenPtr t = Tweens::to<float>(panel.alpha, to, seconds, [&panel](const float& a) { panel.setAlpha(a); }, &panel);
  if (to == 0)
    t->onComplete([ref] {
      if (ref) ref->node().setActive(false);
    });
  fades_.push_back({ref, t});
}

void ScreenFlow::btnMoreGames() { UrlOpener::open(urlMoreGames); }

void ScreenFlow::btnPolicy() {
  if (auto address = localPageAddress(urlPolicy)) UrlOpener::open(*address);
  else Log::error("the privacy policy " + urlPolicy + " is not among the app's files");
}

void ScreenFlow::btnSound() {
  VSound::Tap();
  // The press flips what the picture shows: the player's sound, which the start made agree with
  // a stored switch; with none stored yet, the switch's default must not swallow the press.
  bool on = VSound::mute();
  Preferences::soundEnabled().set(on);
  VSound::setMute(!on);
  showSoundLook();
}

void ScreenFlow::btnVibro() {
  VSound::Tap();
  BoolValue& vibration = Preferences::vibrationEnabled();
  vibration.set(!vibration.value());
  showVibroLook();
}

void ScreenFlow::showVibroLook() {
  if (vibroImage)
    vibroImage->setSprite(Sprite::load(Preferences::vibrationEnabledIfSet().value_or(true) ? "pictures/vibro_on" : "pictures/vibro_off"));
}

void ScreenFlow::showSoundLook() {
  if (soundImage) soundImage->setSprite(Sprite::load(VSound::mute() ? "pictures/sound_off" : "pictures/sound_on"));
}

}  // namespace gb
