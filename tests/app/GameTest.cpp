/*
 * Drives the app's main scene and checks what its buttons leave behind: which panels are active
 * and at what alpha, what lands in the key-value store, which sprites show and what is logged. The
 * scene is loaded before each test, and a test that needs a stored value writes it first and then
 * loads the scene again. The fixture's frame and second steps move the scene on, so a fade can be
 * checked at its start, midway and at its end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "app/Game.h"
#include "app/Preferences.h"
#include "app/ShellFixture.h"
#include "platform/device/LocalTime.h"
#include "support/VSound.h"

namespace gb {
namespace {

// The accessors look their object up by path at each call, so they still work after a test has
// loaded the scene again.
class GameTest : public test::ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    load(test::shellScene("Game"));
  }
  Game& game() { return at<Game>("/Flow"); }
  Panel& menu() { return at<Panel>("/Canvas/Menu"); }
  Panel& choosePanel() { return at<Panel>("/Canvas/Choose"); }
  Panel& gamePanel() { return at<Panel>("/Canvas/Game"); }
  Panel& share() { return at<Panel>("/Canvas/Share"); }
  // Both conditions are needed: during a fade a panel is already active while its alpha is still
  // below 1.
  static bool shown(Panel& p) { return p.node().activeSelf() && p.alpha == 1; }
  // The "/click" node is missing until a tap sound has been played, so a null result counts as no
  // tap instead of being an error.
  bool tapped() {
    Node* click = scene->find("/click");
    return click && click->getComponent<AudioSource>()->isPlaying();
  }
};

TEST_F(GameTest, CreationSetsTheInstanceWiresEveryModeButtonAndKeepsTheScreenAwake) {
  EXPECT_EQ(Game::instance.get(), &game());
  EXPECT_TRUE(Application::isScreenSleepNever());
  for (int i = 0; i < 4; ++i) {  // wired before the first frame
    // Mode 0 puts the choose panel back at once, so each click starts from a settled screen and
    // not from the fade the previous click began.
    game().changeScreen(choosePanel(), gamePanel(), 0);
    at<Button>("/Canvas/Choose/Mode" + std::to_string(i)).click();
    EXPECT_EQ(game().choose, i);
    EXPECT_TRUE(gamePanel().node().activeSelf()) << i;
    // No frame has run since the click: the panel is switched on, but its fade-in has not moved
    // yet.
    EXPECT_EQ(gamePanel().alpha, 0) << i;
  }
  // The loop ended on mode 3, so 3 is the choice that must survive.
  game().btnBack();  // going back keeps the mode
  EXPECT_EQ(game().choose, 3);
}

TEST_F(GameTest, PlayCrossFadesFromMenuToChoose) {
  game().btnPlay();
  EXPECT_TRUE(tapped());
  EXPECT_TRUE(choosePanel().node().activeSelf());
  EXPECT_EQ(choosePanel().alpha, 0);
  EXPECT_TRUE(shown(menu()));

  // 0.15 s falls inside the fade, so both alphas must lie strictly between 0 and 1; at 0.35 s in
  // total the change must be complete.
  seconds(0.15);
  EXPECT_TRUE(menu().node().activeSelf());
  EXPECT_GT(choosePanel().alpha, 0);
  EXPECT_LT(choosePanel().alpha, 1);
  EXPECT_GT(menu().alpha, 0);
  EXPECT_LT(menu().alpha, 1);

  seconds(0.2);
  EXPECT_TRUE(shown(choosePanel()));
  EXPECT_FALSE(menu().node().activeSelf());
  EXPECT_EQ(menu().alpha, 0);
  EXPECT_FALSE(gamePanel().node().activeSelf());
}

TEST_F(GameTest, ChangeScreenSwitchesAtOnceInModeZeroAndIgnoresOtherModes) {
  // The first panel is the one to show and the second the one to hide. The 30 frames would give a
  // wrongly started fade time to become visible.
  game().changeScreen(gamePanel(), menu(), 2);
  frames(30);
  EXPECT_TRUE(shown(menu()));
  EXPECT_FALSE(gamePanel().node().activeSelf());

  game().changeScreen(gamePanel(), menu(), 0);
  EXPECT_TRUE(shown(gamePanel()));
  EXPECT_FALSE(menu().node().activeSelf());
  EXPECT_EQ(menu().alpha, 0);
}

TEST_F(GameTest, BackKeyRules) {
  back();  // on the menu: the app ends
  EXPECT_TRUE(Application::quitRequested());
  // Clears the quit request, so the later checks see only what the later key presses cause.
  Application::reset();

  game().btnPlay();
  // 0.1 s is well inside the fade, which is still running at 0.15 s in the cross-fade test.
  seconds(0.1);
  back();  // the menu is still fading out: the key waits for the change, the app goes on
  EXPECT_FALSE(Application::quitRequested());
  EXPECT_TRUE(choosePanel().node().activeSelf());

  seconds(0.3);
  ASSERT_TRUE(shown(choosePanel()));
  back();  // the choose panel goes back to the menu
  EXPECT_FALSE(Application::quitRequested());
  EXPECT_TRUE(menu().node().activeSelf());
  seconds(0.4);
  EXPECT_TRUE(shown(menu()));
  EXPECT_FALSE(choosePanel().node().activeSelf());

  // Jumps to the choose panel without a fade, so the only change running afterwards is the one
  // btnChoose starts.
  game().changeScreen(choosePanel(), menu(), 0);
  game().btnChoose(1);
  seconds(0.1);
  back();  // the game panel still fades in and the choose panel out: nothing happens
  EXPECT_FALSE(Application::quitRequested());
  EXPECT_FALSE(menu().node().activeSelf());
  seconds(0.3);
  ASSERT_TRUE(shown(gamePanel()));
  EXPECT_FALSE(choosePanel().node().activeSelf());

  back();  // the game panel always goes to the menu
  seconds(0.4);
  EXPECT_TRUE(shown(menu()));
  EXPECT_FALSE(choosePanel().node().activeSelf());
  EXPECT_FALSE(gamePanel().node().activeSelf());
  EXPECT_FALSE(Application::quitRequested());
}

TEST_F(GameTest, SoundSwitchStoresTheSettingsAndSilencesThePlayer) {
  frames(1);
  Image& look = at<Image>("/Canvas/Menu/Sound");
  ASSERT_TRUE(look.sprite);
  EXPECT_EQ(look.sprite->name(), "pictures/sound_on");
  EXPECT_FALSE(Preferences::loaded());  // the settings wait for the first press

  // The first press loads the settings, which writes all four keys with their defaults, and then
  // flips the sound from 1 to 0. The mute key holds the opposite of the switch. Reading with a
  // default of -1 tells a missing key from a stored 0.
  game().btnSound();
  KeyValueStore& store = KeyValueStore::current();
  EXPECT_EQ(store.getInt("SoundEnabled", -1), 0);
  EXPECT_EQ(store.getInt("VibrationEnabled", -1), 1);
  EXPECT_EQ(store.getInt("CameraEnabled", -1), 0);
  EXPECT_EQ(store.getInt("LightEnabled", -1), 1);
  EXPECT_EQ(store.getInt("soundmute", -1), 1);
  EXPECT_TRUE(at<AudioSource>("/click").mute());
  EXPECT_EQ(look.sprite->name(), "pictures/sound_off");

  game().btnSound();
  EXPECT_EQ(store.getInt("SoundEnabled", -1), 1);
  EXPECT_EQ(store.getInt("soundmute", -1), 0);
  EXPECT_FALSE(at<AudioSource>("/click").mute());
  EXPECT_EQ(look.sprite->name(), "pictures/sound_on");
}

// A store whose switch and mute disagree: the stored switch decides, so a press always flips
// the picture; without a stored switch the mute does.
TEST_F(GameTest, SoundLookAgreesWithTheSwitchWhateverTheStoreHolds) {
  struct Case {
    int soundEnabled;  // -1: no key
    int soundmute;
    bool on;  // picture and sound at the start
  };
  // With {5, 1} the switch is above zero, so the picture starts as on despite the mute, and the
  // press stores 0. With {-1, 1} there is no switch, so the mute makes it start as off, and the
  // press must store 1.
  for (const Case& c : {Case{0, 0, false}, Case{1, 1, true}, Case{5, 1, true}, Case{-1, 1, false}}) {
    SCOPED_TRACE(std::to_string(c.soundEnabled) + " " + std::to_string(c.soundmute));
    // A new store for each case keeps the keys written by the previous press from deciding this
    // one.
    KeyValueStore::setCurrent(KeyValueStore::inMemory());
    KeyValueStore& store = KeyValueStore::current();
    if (c.soundEnabled >= 0) store.setInt("SoundEnabled", c.soundEnabled);
    store.setInt("soundmute", c.soundmute);
    load(test::shellScene("Game"));
    frames(1);
    auto picture = [&] { return at<Image>("/Canvas/Menu/Sound").sprite->name(); };
    EXPECT_EQ(picture(), c.on ? "pictures/sound_on" : "pictures/sound_off");
    EXPECT_EQ(VSound::mute(), !c.on);
    // Finding the starting look must leave the settings unloaded, because loading them writes keys
    // to the store.
    EXPECT_FALSE(Preferences::loaded());
    game().btnSound();
    EXPECT_EQ(picture(), c.on ? "pictures/sound_off" : "pictures/sound_on");
    EXPECT_EQ(store.getInt("SoundEnabled", -1), c.on ? 0 : 1);
    EXPECT_EQ(VSound::mute(), c.on);
  }
}

TEST_F(GameTest, SoundLookFollowsAStoredMuteFromTheFirstFrame) {
  KeyValueStore::current().setInt("soundmute", 1);
  // The scene is loaded again after the store is filled, so its very first frame meets the mute.
  load(test::shellScene("Game"));
  frames(1);
  EXPECT_EQ(at<Image>("/Canvas/Menu/Sound").sprite->name(), "pictures/sound_off");
}

TEST_F(GameTest, VibrationSwitchTogglesOnlyItsOwnSettingAndShowsIt) {
  frames(1);
  Image& look = at<Image>("/Canvas/Menu/Vibration");
  ASSERT_TRUE(look.sprite);
  EXPECT_EQ(look.sprite->name(), "pictures/vibro_on");
  game().btnVibro();
  EXPECT_TRUE(tapped());
  EXPECT_EQ(KeyValueStore::current().getInt("VibrationEnabled", -1), 0);
  EXPECT_EQ(KeyValueStore::current().getInt("SoundEnabled", -1), 1);
  // Loading the settings writes SoundEnabled, but the mute key is written by the sound switch
  // alone, so it must still be missing here.
  EXPECT_FALSE(KeyValueStore::current().hasKey("soundmute"));
  EXPECT_EQ(look.sprite->name(), "pictures/vibro_off");
  game().btnVibro();
  EXPECT_EQ(look.sprite->name(), "pictures/vibro_on");
}

TEST_F(GameTest, VibrationLookFollowsTheStoredSettingWithoutLoadingTheSettings) {
  KeyValueStore::current().setInt("VibrationEnabled", 0);
  load(test::shellScene("Game"));
  frames(1);
  EXPECT_EQ(at<Image>("/Canvas/Menu/Vibration").sprite->name(), "pictures/vibro_off");
  EXPECT_FALSE(Preferences::loaded());
}

TEST_F(GameTest, AddressButtonsOpenTheirAddressesUnchangedWithoutTheTapSound) {
  game().btnMoreGames();
  game().btnPolicy();
  EXPECT_EQ(UrlOpener::openedUrls(), (std::vector<std::string>{"https://example.org/games", ""}));
  // The node would exist if a tap had been played since the scene was loaded.
  EXPECT_EQ(scene->find("/click"), nullptr);
}

TEST_F(GameTest, ShareFileNameIsTheRunningTimeInMillisecondsWithoutItsPoint) {
  struct Case {
    float seconds;
    const char* name;
  };
  // The seconds are multiplied by 1000, written as text and stripped of the point: 0.03125 gives
  // 31.25 and so "3125". Large values keep their exponent form, as 20000 does with "2e+07".
  const Case cases[] = {
      {0, "img_0"},
      {1.5f, "img_1500"},
      {0.03125f, "img_3125"},
      {12.3456f, "img_12345601"},  // the product's shortest exact text is 12345.601
      {20000, "img_2e+07"},
  };
  for (Case c : cases)
    EXPECT_EQ(Game::shareFileName(c.seconds), c.name) << c.seconds;
}

TEST_F(GameTest, ShareHidesTheSharePanelForTwoFrames) {
  // Running for 1.5 s fixes the name in the log line below: 1.5 * 1000 gives img_1500.
  seconds(1.5);
  game().btnShare();
  EXPECT_TRUE(tapped());
  EXPECT_EQ(share().alpha, 0);
  EXPECT_TRUE(Log::contains("\"I found my psychological age! in the app Glimmerbox #\" as img_1500"));
  // A press between frames belongs to the next one: that frame and the one whose end is
  // captured are drawn without the panel, which is back in the frame after them.
  frames(2);
  EXPECT_EQ(share().alpha, 0);
  frames(1);
  EXPECT_EQ(share().alpha, 1);
}

// The fixed clock is global and would reach into later tests, so it is released here even when a
// test fails halfway.
class SaveNameTest : public GameTest {
 protected:
  void TearDown() override {
    LocalTime::fixNow(std::nullopt);
    GameTest::TearDown();
  }
};

TEST_F(SaveNameTest, SaveFileNameUsesTheLocalDateAndTime) {
  EXPECT_EQ(Game::saveFileName({2024, 5, 6, 7, 8, 9}), "img_2024-05-06 07_08_09.png");
  // The year is padded to four digits, and a second of 60, which a leap second can give, is passed
  // on as it is.
  EXPECT_EQ(Game::saveFileName({999, 12, 31, 23, 59, 60}), "img_0999-12-31 23_59_60.png");

  const std::time_t moment = 1714979289;  // 2024-05-06 07:08:09 UTC
  LocalTime::fixNow(moment);
  struct Case {
    const char* zone;
    const char* name;
  };
  // POSIX zone strings count westward: JST-9 is nine hours ahead of UTC, so 07 becomes 16, and
  // HST10 is ten hours behind, so 07 becomes 21 on the day before.
  for (Case c : {Case{"UTC0", "img_2024-05-06 07_08_09.png"}, Case{"JST-9", "img_2024-05-06 16_08_09.png"},
                 Case{"HST10", "img_2024-05-05 21_08_09.png"}}) {
    // Changing the variable is not enough: tzset makes the C library take up the zone. The call
    // after the loop does so once more when the last ScopedEnv has gone out of scope.
    test::ScopedEnv tz("TZ", c.zone);
    ::tzset();
    EXPECT_EQ(Game::saveFileName(LocalTime::now()), c.name) << c.zone;
  }
  ::tzset();
}

TEST_F(SaveNameTest, SaveImageHidesTheSharePanelAndNamesTheAppInTheDeviceLanguage) {
  test::ScopedEnv tz("TZ", "UTC0");
  ::tzset();
  LocalTime::fixNow(1714979289);
  Language::setOverride("ru");
  game().btnSaveImage();
  EXPECT_TRUE(tapped());
  EXPECT_EQ(share().alpha, 0);
  EXPECT_TRUE(Log::contains("save img_2024-05-06 07_08_09.png under /Глиммербокс/"));
  frames(3);  // the two drawn frames, then the one it comes back in
  EXPECT_EQ(share().alpha, 1);
  // No scene is loaded in between, so the path text must follow the language at the time of the
  // call.
  Language::setOverride("en");
  EXPECT_EQ(Game::savePathText(), "/Glimmerbox/");
}

}  // namespace
}  // namespace gb
