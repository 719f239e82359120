#include "ads/VAdsPopup.h"

#include <memory>
#include <utility>

#include "ads/AdmobController.h"
#include "app/LanguageController.h"
#include "platform/device/BackKey.h"
#include "platform/device/Clock.h"
#include "platform/device/Language.h"
#include "platform/device/Log.h"
#include "platform/rx/MainLoopQueue.h"
#include "platform/scene/Scene.h"
#include "support/VSound.h"
#include "uifx/VToast.h"

namespace gb {

GB_REGISTER_COMPONENT(VAdsPopup, Component) {
  t.field("messageText", &VAdsPopup::messageText)
      .field("typePopup", &VAdsPopup::typePopup)
      .field("tempTimeScale", &VAdsPopup::tempTimeScale);
  t.handler("BtnYes", &VAdsPopup::BtnYes).handler("BtnNo", &VAdsPopup::BtnNo);
}

bool VAdsPopup::isOpen = false;

namespace {

struct Statics {
  uint64_t offer = 0;  // counts the offers opened, so that a late outcome knows its own is over
  Subject<bool> eventOk;
  SubscriptionBag disPopup;  // declared last: disposed while the subject still lives
};

std::unique_ptr<Statics>& statics() {
  static std::unique_ptr<Statics> s;
  return s;
}

Statics& ensureStatics() {
  if (!statics()) statics() = std::make_unique<Statics>();
  return *statics();
}

const bool registered = (Scene::addStaticReset([] {
                           statics().reset();
                           VAdsPopup::isOpen = false;
                         }),
                         true);

// The first value only, handed on to the main loop; a disposal before then drops it.
template <class T>
Subscription firstOnMainLoop(EventStream<T>& stream, std::function<void(const T&)> fn) {
  auto taken = std::make_shared<bool>(false);
  return stream.subscribeOnMainLoop([taken, fn = std::move(fn)](const T& v) {
    if (std::exchange(*taken, true)) return;
    fn(v);
  });
}

std::string num(int64_t n) { return std::to_string(n); }

uint64_t currentOffer() { return ensureStatics().offer; }

// An outcome whose offer is over has nobody to go to: a lost reward is an error, the rest news.
void logUnreceived(const std::string& what, bool reward, bool popupGone) {
  std::string line = "VAdsPopup: " + what + " arrived after its offer " +
                     (popupGone ? "popup was gone" : "was replaced by another") + "; nobody receives it";
  if (reward) Log::error(line);
  else Log::info(line);
}

}  // namespace

Subject<bool>& VAdsPopup::eventOk() { return ensureStatics().eventOk; }
SubscriptionBag& VAdsPopup::disPopup() { return ensureStatics().disPopup; }

std::optional<std::string> VAdsPopup::message(int32_t type, int32_t reward, int32_t cost, int32_t coin, bool ru) {
  int64_t missing = int64_t(cost) - int64_t(coin);  // wide: no overflow at the ends of the range
  switch (type) {
    case 0:
      return ru ? "Посмотреть рекламу и получить <b>" + num(reward) + "</b> монет?"
                : "View ads and get <b>" + num(reward) + "</b> coins?";
    case 1:
      return ru ? "Не хватает <b>" + num(missing) + "</b> монет.\nПосмотреть рекламу и получить <b>" + num(reward) +
                      "</b> монет?"
                : "Not enough <b>" + num(missing) + "</b> coins.\nView ads and get <b>" + num(reward) + "</b> coins?";
    case 2:
      return ru ? "Купить выбранный элемент за <b>" + num(cost) + "</b> монет?"
                : "Buy the selected item for <b>" + num(cost) + "</b> coins?";
    case 3:
      return ru ? std::string("Открыть новые элементы за просмотр рекламы?")
                : std::string("Open new elements for viewing ads?");
    default:
      return std::nullopt;
  }
}

void VAdsPopup::Init(int32_t num, int32_t reward, int32_t cost, int32_t coin) {
  Scene* scene = Scene::current();
  auto popups = scene ? scene->findAll<VAdsPopup>() : std::vector<VAdsPopup*>{};
  if (popups.empty()) {
    Log::error("Не могу найти popup с рекламой");
    return;
  }
  popups.front()->init(num, reward, cost, coin);
}

void VAdsPopup::init(int32_t num, int32_t reward, int32_t cost, int32_t coin) {
  // A new offer over an open one keeps the scale saved when the popup opened; saving the 0 it
  // stands at now would leave the app frozen after the close.
  bool alreadyOpen = isActiveAndEnabled();
  isOpen = true;
  ++ensureStatics().offer;
  if (!alreadyOpen) tempTimeScale = Time::timeScale();
  Time::setTimeScale(0);
  disPopup().clear();
  node().setActive(true);
  typePopup = num;
  Ref<VAdsPopup> self(this);
  disPopup().add(eventOk().subscribe([self](const bool&) {
    if (self) self->close();
  }));
  waiting_ = false;
  if (auto text = message(num, reward, cost, coin, Language::isRussian())) messageText->setText(*text);
}

void VAdsPopup::BtnYes() {
  VSound::Tap();
  if (typePopup == 2) {
    eventOk().emit(true);
    return;
  }
  if (waiting_) return;  // the load under way is awaited already
  playVideo();
}

void VAdsPopup::playVideo() {
  Ref<VAdsPopup> self(this);
  uint64_t offer = currentOffer();
  if (AdmobController::isRewardLoaded()) {
    disPopup().add(firstOnMainLoop<ShowResult>(getResult, [](const ShowResult& r) {
      if (r == ShowResult::Finished) eventOk().emit(true);
    }));
    disPopup().add(firstOnMainLoop<ShowResult>(getResult, [self](const ShowResult& r) {
      if (r == ShowResult::Skipped && self) self->close();
    }));
    AdmobController::ShowReward([self, offer](ShowResult r) {
      if (self && offer == currentOffer()) self->getResult.emit(r);
      else logUnreceived(std::string("a rewarded video ") + showResultName(r), r == ShowResult::Finished, !self);
    });
    return;
  }
  VideoAdNetwork* second = VideoAdNetwork::current();
  if (second && second->isReady(kPlacement)) {
    VideoShowOptions options;
    // Called on the second network's thread: the result crosses to the main loop before the
    // subject sees it.
    options.resultCallback = [self, offer](VideoShowResult r) {
      MainLoopQueue::post([self, offer, r] {
        if (self && offer == currentOffer()) self->getResultVidnet.emit(r);
        else logUnreceived("the second network's video", r == VideoShowResult::Finished, !self);
      });
    };
    disPopup().add(getResultVidnet.subscribeFirst([](const VideoShowResult& r) {
      if (r == VideoShowResult::Finished) eventOk().emit(true);
    }));
    second->show(kPlacement, std::move(options));
    return;
  }
  if (AdmobController::isRewardLoading()) {
    // The video is on its way: the popup says so and plays it once it is in (onUpdate).
    waiting_ = true;
    offerText_ = messageText->text;
    messageText->setText(LanguageController::GetString("video_loading"));
    return;
  }
  close();
  VToast::Show(LanguageController::GetString("vidnet_failed"), "");
}

void VAdsPopup::BtnNo() {
  VSound::Tap();
  close();
}

void VAdsPopup::close() { node().setActive(false); }

void VAdsPopup::onUpdate() {
  if (BackKey::wentDown()) {
    close();
    return;
  }
  if (!waiting_ || AdmobController::isRewardLoading()) return;
  waiting_ = false;
  messageText->setText(offerText_);
  playVideo();  // loaded: it plays; failed: the second network's or the toast
}

void VAdsPopup::onDisable() {
  waiting_ = false;
  isOpen = false;
  Time::setTimeScale(tempTimeScale);
}

}  // namespace gb
