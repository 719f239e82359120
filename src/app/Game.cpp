/*
 * Both share buttons take one path: build the names, make the share panel transparent, start the
 * frame timer that restores it, then hand the capture to the Share on the same node. The timer
 * starts before Share is looked up, so the panel comes back even when there is none. Panel
 * switches set off the interface animations of the screen being shown.
 */
#include "app/Game.h"

#include <cstdio>

#include "app/LanguageController.h"
#include "app/SaveWarning.h"
#include "platform/device/Application.h"
#include "platform/device/Clock.h"
#include "platform/device/Log.h"
#include "platform/rx/Timers.h"
#include "platform/scene/Scene.h"
#include "uifx/VUIAnimator.h"
#include "share/Share.h"
#include "support/NumberFormat.h"
#include "support/VSound.h"

namespace gb {

GB_REGISTER_COMPONENT(Game, ScreenFlow) {
  t.handler("btnShare", &Game::btnShare).handler("btnSaveImage", &Game::btnSaveImage);
}

Ref<Game> Game::instance;

namespace {
// The static outlives a scene, so a reset is registered to empty it; the comma expression lets the
// call run as an initializer.
const bool registered = (Scene::addStaticReset([] { Game::instance.reset(); }), true);

// The capture is Share's; without it the share panel still comes back, and the log says why.
Share* shareBeside(const Component& game) {
  Share* share = game.getComponent<Share>();
  if (!share) Log::error("Game on " + game.node().path() + " has no Share on its node: nothing is captured");
  return share;
}
}  // namespace

void Game::onCreate() {
  instance.reset(this);
  wireModeButtons();
  Application::setScreenSleepNever(true);
  bindToLifetime(SaveWarning::watch());
}

void Game::onDestroy() {
  Application::setScreenSleepNever(false);
  // Only the current holder clears the pointer, so an older Game destroyed late leaves a newer one
  // reachable.
  if (instance == this) instance.reset();
}

std::string Game::shareFileName(float secondsSinceStart) {
  // 2.0625 s gives 2062.5 ms, which becomes "img_20625".
  std::string ms = formatFloat(secondsSinceStart * 1000.0f);
  std::erase(ms, '.');
  return "img_" + ms;
}

std::string Game::shareText() {
  auto s = LanguageController::GetString;
  return s("iplay") + " " + s("inapp") + " " + s("app_name") + " " + "#";
}

std::string Game::saveFileName(const LocalDateTime& t) {
  char stamp[64];
  // Zero padding keeps the names in time order when sorted as text: 7:05:09 is written "07_05_09".
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d_%02d_%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return std::string("img_") + stamp + ".png";
}

std::string Game::savePathText() { return "/" + LanguageController::GetString("app_name") + "/"; }

void Game::btnShare() {
  VSound::Tap();
  std::string fileName = shareFileName(float(Time::time()));
  std::string text = shareText();
  shareCanvasGroup->setAlpha(0);
  Log::info("Game: share \"" + text + "\" as " + fileName);
  showShareAfterCapture();
  if (Share* share = shareBeside(*this)) share->OnShareTextWithImage(text, fileName, *shareRect);
}

void Game::btnSaveImage() {
  VSound::Tap();
  std::string fileName = saveFileName(LocalTime::now());
  std::string path = savePathText();
  shareCanvasGroup->setAlpha(0);
  Log::info("Game: save " + fileName + " under " + path);
  showShareAfterCapture();
  if (Share* share = shareBeside(*this)) share->OnSaveImage(path, fileName);
}

void Game::showShareAfterCapture() {
  shareShow_ = Timers::afterFrames(SHARE_HIDDEN_FRAMES, [this] {
    // The group is tested when the timer fires, as it may be gone by then.
    if (shareCanvasGroup) shareCanvasGroup->setAlpha(1);
  });
}

void Game::afterPanelSwitch(Panel& show) {
  // Each test on its own: a panel is only ever one of the three.
  if (&show == menuCanvasGroup.get()) {
    // The default goes first: it places the elements at their starting look, from which the state
    // then animates them.
    VUIAnimator::SetDefault("start");
    VUIAnimator::SetState("start", 1);
  }
  if (&show == chooseCanvasGroup.get()) {
    VUIAnimator::SetDefault("choose");
    VUIAnimator::SetState("choose", 1);
  }
  if (&show == gameCanvasGroup.get()) {
    VUIAnimator::SetDefault("game");
    VUIAnimator::SetState("game", 1);
  }
}

}  // namespace gb
