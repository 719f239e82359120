/*
 * Covers the offer popup from opening to outcome. Init shows the scene's popup with the text for
 * its type and stops scaled time, and the requester then subscribes to eventOk. Yes either
 * confirms at once, for type 2, or plays a video, from the primary network if it has one and
 * otherwise from the second. The fill given to each network chooses the path under test, and the
 * checks compare the popup, the time scale, the toast and the number of successes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ads/AdsFixture.h"
#include "platform/audio/AudioSource.h"
#include "platform/device/BackKey.h"
#include "platform/device/Language.h"
#include "platform/rx/Timers.h"
#include "platform/tween/Tween.h"

namespace gb {
namespace {

class VAdsPopupTest : public test::AdsFixture {
 protected:
  std::string label() { return popup().messageText->text; }
  // New networks and a new scene, the old ones gone first.
  void fresh(AdFill primaryFill, AdFill secondFill) {
    // An empty scene replaces the old one first, so no controller is left using a network when it
    // goes. The resets matter too: start keeps a network that already exists, along with its old
    // fill.
    load(R"({"name": "between", "nodes": []})");
    primary.reset();
    second.reset();
    start(primaryFill, secondFill);
  }
  bool tapped() {
    // The node may be missing, which counts as no tap.
    Node* click = scene->find("/click");
    return click && click->getComponent<AudioSource>()->isPlaying();
  }
  // Opens the offer as a requester does and counts its successes.
  void request(int32_t type, int* successes) {
    VAdsPopup::Init(type, 0, 0, 0);
    // The counter is written through a pointer when the success arrives, so it must still be alive
    // then.
    VAdsPopup::disPopup().add(VAdsPopup::eventOk().subscribe([successes](const bool& ok) {
      EXPECT_TRUE(ok);
      ++*successes;
    }));
  }
};

TEST_F(VAdsPopupTest, MessagesOfTheFourTypesInBothLanguages) {
  struct Case {
    int32_t type, reward, cost, coin;
    bool russian;
    const char* text;
  };
  // Type 1 shows cost minus coin, as in 50 - 20 = 30, and keeps a negative result such as 20 - 35
  // = -15. The extreme case gives 2147483647 + 2147483648 = 4294967295, which does not fit in 32
  // signed bits. Type 2 uses the cost alone, and type 3 ignores all three numbers.
  const Case cases[] = {
      {0, 100, 0, 0, false, "View ads and get <b>100</b> coins?"},
      {0, 100, 0, 0, true, "Посмотреть рекламу и получить <b>100</b> монет?"},
      {1, 100, 50, 20, false, "Not enough <b>30</b> coins.\nView ads and get <b>100</b> coins?"},
      {1, 100, 50, 20, true, "Не хватает <b>30</b> монет.\nПосмотреть рекламу и получить <b>100</b> монет?"},
      {1, 5, 20, 35, false, "Not enough <b>-15</b> coins.\nView ads and get <b>5</b> coins?"},
      {1, 1, INT32_MAX, INT32_MIN, false, "Not enough <b>4294967295</b> coins.\nView ads and get <b>1</b> coins?"},
      {2, 0, 250, 0, false, "Buy the selected item for <b>250</b> coins?"},
      {2, 0, 250, 0, true, "Купить выбранный элемент за <b>250</b> монет?"},
      {3, 7, 8, 9, false, "Open new elements for viewing ads?"},
      {3, 0, 0, 0, true, "Открыть новые элементы за просмотр рекламы?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(VAdsPopup::message(c.type, c.reward, c.cost, c.coin, c.russian), c.text);
  }
  // A type outside 0 to 3 has no message, in either language.
  EXPECT_EQ(VAdsPopup::message(4, 1, 2, 3, false), std::nullopt);
  EXPECT_EQ(VAdsPopup::message(-1, 1, 2, 3, true), std::nullopt);
}

TEST_F(VAdsPopupTest, InitOpensTheScenesPopupWithTheDeviceLanguagesText) {
  start();
  frames(1);
  ASSERT_FALSE(popupOpen());
  VAdsPopup::Init(7, 1, 2, 3);  // an unknown type keeps the label's text
  EXPECT_TRUE(popupOpen());
  EXPECT_TRUE(VAdsPopup::isOpen);
  EXPECT_EQ(popup().typePopup, 7);
  EXPECT_EQ(label(), "earlier text");
  // Set before Init, which picks the language as it writes the label.
  Language::setOverride("ru");
  VAdsPopup::Init(1, 100, 50, 20);
  EXPECT_EQ(label(), "Не хватает <b>30</b> монет.\nПосмотреть рекламу и получить <b>100</b> монет?");
  EXPECT_EQ(popup().typePopup, 1);
}

TEST_F(VAdsPopupTest, WithoutAPopupInitOnlyLogs) {
  load(R"({"name": "empty", "nodes": [{"name": "Nothing"}]})");
  int successes = 0;
  request(3, &successes);
  EXPECT_TRUE(Log::contains("Не могу найти popup с рекламой"));
  // With no popup to close, a stopped time scale would have nothing to start it again.
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_FALSE(VAdsPopup::isOpen);
}

TEST_F(VAdsPopupTest, ScaledTimeStandsStillWhileOpenAndRunsAgainHoweverItCloses) {
  struct Way {
    const char* name;
    int32_t type;
    AdFill primaryFill, secondFill;
    std::function<void()> close;
  };
  const AdFill fill = AdFill::Always, none = AdFill::Never;
  std::vector<Way> ways{
      {"no button", 3, fill, fill, [this] { press("/Canvas/Popup/No"); }},
      {"back key", 3, fill, fill, [this] { back(); }},
      {"yes on a confirmation", 2, fill, fill, [this] { press("/Canvas/Popup/Yes"); }},
      {"video watched", 3, fill, fill, [this] { press("/Canvas/Popup/Yes"); primary->finishNow(); frames(2); }},
      {"video closed early", 3, fill, fill, [this] { press("/Canvas/Popup/Yes"); primary->closeNow(); frames(2); }},
      {"second network's video watched", 3, none, fill,
       [this] { press("/Canvas/Popup/Yes"); second->finishNow(); frames(2); }},
      {"no video anywhere", 3, none, none, [this] { press("/Canvas/Popup/Yes"); }},
  };
  for (auto& way : ways) {
    SCOPED_TRACE(way.name);
    fresh(way.primaryFill, way.secondFill);
    // A scale other than 1 shows that closing restores the saved value and does not just set 1.
    Time::setTimeScale(0.5f);
    seconds(2 * kLoad + 0.1);  // videos loaded where they fill
    int ticks = 0;
    float faded = 0;
    // Timer and tween both need 0.25 scaled seconds, which is 0.5 s of real time at this scale.
    Subscription timer = Timers::after(0.25, [&ticks] { ++ticks; });
    Tweens::to<float>(0, 1, 0.25f, [&faded](const float& v) { faded = v; });
    VAdsPopup::Init(way.type, 0, 0, 0);
    EXPECT_EQ(Time::timeScale(), 0);
    // Twice the real time they would need, so any leak of scaled time would show.
    seconds(1);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(faded, 0);
    // Where nothing fills, the first load has failed and its retry is still to come, so Yes finds
    // no load to wait for and closes the popup at once.
    way.close();
    EXPECT_FALSE(popupOpen());
    EXPECT_FALSE(VAdsPopup::isOpen);
    EXPECT_EQ(Time::timeScale(), 0.5f);
    // Gives 0.6 * 0.5 = 0.3 scaled seconds, enough for both to finish.
    seconds(0.6);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(faded, 1);
  }
}

TEST_F(VAdsPopupTest, ANewOfferOverAnOpenOneRestoresTheFirstSavedScale) {
  start();
  VAdsPopup::Init(3, 0, 0, 0);
  // The first Init saved 1 and set 0. Saving again here would store that 0, and closing would
  // leave time stopped.
  VAdsPopup::Init(0, 10, 0, 0);
  press("/Canvas/Popup/No");
  EXPECT_EQ(Time::timeScale(), 1);
}

TEST_F(VAdsPopupTest, YesOnAConfirmationSucceedsAtOnceWithoutAVideo) {
  start();
  seconds(kLoad + 0.1);
  int successes = 0;
  request(2, &successes);
  press("/Canvas/Popup/Yes");
  EXPECT_TRUE(tapped());
  EXPECT_EQ(successes, 1);
  EXPECT_FALSE(popupOpen());
  EXPECT_FALSE(fullScreen());
  // A loaded video was available, so the count shows that type 2 does not use it.
  EXPECT_EQ(primary->counts().rewardedShows, 0);
}

TEST_F(VAdsPopupTest, AWatchedVideoClosesThePopupBeforeTheRequesterHearsOfIt) {
  start();
  seconds(kLoad + 0.1);
  int successes = 0;
  bool closedFirst = false;
  VAdsPopup::Init(3, 0, 0, 0);
  VAdsPopup::disPopup().add(VAdsPopup::eventOk().subscribe([&](const bool&) {
    ++successes;
    // Sampled inside the handler, as a check after the event could not tell which came first.
    closedFirst = !popupOpen();
  }));
  press("/Canvas/Popup/Yes");
  EXPECT_EQ(fullScreen(), AdOverlayKind::RewardedVideo);
  EXPECT_TRUE(popupOpen());  // it stays under the video
  seconds(5.1);              // the countdown runs out while the video stays up
  EXPECT_EQ(successes, 1);
  EXPECT_TRUE(closedFirst);
  primary->closeNow();
  frames(2);
  // The success came with the end of the countdown; closing the video afterwards must not add
  // another.
  EXPECT_EQ(successes, 1);
}

TEST_F(VAdsPopupTest, AVideoClosedEarlyClosesThePopupWithoutSuccess) {
  start();
  seconds(kLoad + 0.1);
  int successes = 0;
  request(3, &successes);
  press("/Canvas/Popup/Yes");
  // Two of the video's five seconds, so the close comes before the reward is earned.
  seconds(2);
  primary->closeNow();
  frames(2);
  EXPECT_FALSE(popupOpen());
  EXPECT_EQ(successes, 0);
}

TEST_F(VAdsPopupTest, TheSecondNetworkPlaysWhenThePrimaryHasNoVideo) {
  // Only the primary network is left without videos; the second keeps the default of always
  // filling.
  start(AdFill::Never);
  seconds(kLoad + 0.1);
  int successes = 0;
  request(3, &successes);
  press("/Canvas/Popup/Yes");
  EXPECT_EQ(fullScreen(), AdOverlayKind::SecondVideo);
  second->closeNow();  // Skipped: the popup stays open and the user may try again
  frames(2);
  EXPECT_TRUE(popupOpen());
  EXPECT_EQ(successes, 0);

  // The second network needs a new video before Yes can play one again.
  seconds(kLoad + 0.1);
  press("/Canvas/Popup/Yes");
  second->finishNow();
  frames(2);
  EXPECT_EQ(successes, 1);
  EXPECT_FALSE(popupOpen());
}

TEST_F(VAdsPopupTest, NoVideoAnywhereClosesWithTheFailedVideoToast) {
  const std::pair<const char*, const char*> languages[] = {
      {"en", "Failed to load the video. Check internet connection"},
      {"ru", "Не удалось загрузить видео. Проверьте соединение с интернетом"},
  };
  start(AdFill::Never, AdFill::Never);
  // Past the failed load and before its retry after 3 s, so Yes gets its answer at once and not a
  // wait.
  seconds(kLoad + 0.1);
  for (auto [language, text] : languages) {
    SCOPED_TRACE(language);
    Language::setOverride(language);
    int successes = 0;
    request(3, &successes);
    press("/Canvas/Popup/Yes");
    EXPECT_FALSE(popupOpen());
    EXPECT_EQ(toast(), text);
    EXPECT_EQ(successes, 0);
  }
}

TEST_F(VAdsPopupTest, TheBackKeyClosesWithoutATapAndOthersStillSeeIt) {
  struct BackWatch : Component {
    bool seen = false;
    void onUpdate() override { seen = seen || BackKey::wentDown(); }
  };
  start();
  frames(1);
  VAdsPopup::Init(3, 0, 0, 0);
  auto* watch = scene->createNode("Later")->addComponent<BackWatch>();  // runs after the popup
  // Lets the new component start before the key is pressed.
  frames(1);
  back();
  EXPECT_FALSE(popupOpen());
  // The popup updates first, so this shows that closing does not use up the key press.
  EXPECT_TRUE(watch->seen);
  EXPECT_FALSE(tapped());
}

TEST_F(VAdsPopupTest, ASecondRequesterReplacesTheFirst) {
  start();
  int first = 0, second = 0;
  request(2, &first);
  // The first offer is cancelled, and its subscription must not hear the success of the second.
  press("/Canvas/Popup/No");
  request(2, &second);
  press("/Canvas/Popup/Yes");
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

// Yes before the ad controller's first video is in: the popup waits, saying so, and then plays
// the video, or, when the load fails, shows the failed-video toast.
TEST_F(VAdsPopupTest, YesWhileTheVideoStillLoadsWaitsForThatLoad) {
  for (AdFill fill : {AdFill::Always, AdFill::Never}) {
    SCOPED_TRACE(fill == AdFill::Always ? "the load fills" : "the load fails");
    // Each pass needs a controller whose first load is still to come.
    fresh(fill, AdFill::Never);
    // Enough for the controller to start and request its video, and far short of the 1 s the load
    // takes.
    frames(2);
    ASSERT_TRUE(AdmobController::isRewardLoading());
    int successes = 0;
    request(3, &successes);
    press("/Canvas/Popup/Yes");
    press("/Canvas/Popup/Yes");  // a second yes while waiting changes nothing
    EXPECT_TRUE(popupOpen());
    EXPECT_TRUE(popup().waitingForVideo());
    EXPECT_EQ(label(), "Loading the video…");
    // While the load is running, the failure message would be premature.
    EXPECT_FALSE(toast());
    // The two frames above already count towards the load, so exactly kLoad more is enough to end
    // it.
    seconds(kLoad);
    if (fill == AdFill::Never) {
      EXPECT_FALSE(popupOpen());
      EXPECT_EQ(toast(), "Failed to load the video. Check internet connection");
      continue;
    }
    EXPECT_EQ(fullScreen(), AdOverlayKind::RewardedVideo);
    // The waiting text gives way to the offer's own message once the video starts.
    EXPECT_EQ(label(), "Open new elements for viewing ads?");
    primary->finishNow();
    frames(2);
    EXPECT_EQ(successes, 1);
    EXPECT_FALSE(popupOpen());
    // Two presses of Yes lead to one show.
    EXPECT_EQ(primary->counts().rewardedShows, 1);
  }
}

// Nothing in the app opens an offer under a playing video, yet if something did, the first
// offer's reward would have nobody left: it says so instead of vanishing.
TEST_F(VAdsPopupTest, ARewardWhoseOfferWasReplacedIsLoggedAsLost) {
  for (bool primaryNetwork : {true, false}) {
    SCOPED_TRACE(primaryNetwork ? "primary" : "second network");
    fresh(primaryNetwork ? AdFill::Always : AdFill::Never, AdFill::Always);
    seconds(kLoad + 0.1);
    // Cleared so that the message found below belongs to this pass.
    Log::clear();
    // The local `second` hides the fixture's network of that name, which is why the network is
    // reached through `this` further down.
    int first = 0, second = 0;
    request(3, &first);
    press("/Canvas/Popup/Yes");
    ASSERT_TRUE(fullScreen());
    request(3, &second);
    (primaryNetwork ? primary->finishNow() : this->second->finishNow());
    frames(2);
    // The reward belonged to the first offer, whose subscription is gone, and it must not pass to
    // the second, which was never answered.
    EXPECT_EQ(first + second, 0);
    EXPECT_TRUE(Log::contains("arrived after its offer was replaced by another; nobody receives it"));
  }
}

}  // namespace
}  // namespace gb
