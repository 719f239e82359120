/*
 * Checks the stored on/off switches: they are read from the key-value store at first use, written
 * back as 0 or 1, and written again when a value changes. Camera and light are tied together, so
 * that turning one on turns the other off. The loaded state lasts for one scene, while the store
 * outlives it.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/Preferences.h"
#include "helpers/SceneFixture.h"
#include "platform/store/KeyValueStore.h"

namespace gb {
namespace {

class PreferencesTest : public test::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    KeyValueStore::setCurrent(KeyValueStore::inMemory());
  }
  KeyValueStore& store() { return KeyValueStore::current(); }
  void nextScene() {  // the unload resets the switches; the store stays
    // The loop was built on the scene, so it has to go first.
    loop.reset();
    scene.reset();
    scene = std::make_unique<Scene>("next");
    loop = std::make_unique<FrameLoop>(*scene);
  }
  std::map<std::string, int> stored() {
    std::map<std::string, int> m;
    // std::get throws if a value is not an int, so a key of another type would fail the test.
    for (auto& e : store().keys()) m[e.key] = std::get<int>(e.value);
    return m;
  }
};

TEST_F(PreferencesTest, FreshInstallWritesAllFourKeysAtFirstUseThenTheToggle) {
  EXPECT_FALSE(Preferences::loaded());
  EXPECT_TRUE(store().keys().empty());

  // Asking for one switch loads all four, and the load itself writes the defaults before anything
  // is set.
  BoolValue& sound = Preferences::soundEnabled();
  EXPECT_EQ(stored(), (std::map<std::string, int>{
                          {"SoundEnabled", 1}, {"VibrationEnabled", 1}, {"CameraEnabled", 0}, {"LightEnabled", 1}}));
  sound.set(!sound.value());
  EXPECT_EQ(store().getInt("SoundEnabled", -1), 0);
  EXPECT_EQ(store().getInt("VibrationEnabled", -1), 1);
}

TEST_F(PreferencesTest, StoredIntegersAboveZeroCountAsOnAndAreRewritten) {
  struct Case {
    int stored;
    bool on;
    int rewritten;
  };
  // Any value above zero is on and is rewritten as 1, so 5 becomes 1; zero and below are off, so
  // -3 becomes 0.
  for (Case c : {Case{5, true, 1}, Case{1, true, 1}, Case{0, false, 0}, Case{-3, false, 0}}) {
    // Without a new scene the switch would keep the value loaded for the previous case and not
    // read the store.
    nextScene();
    store().setInt("SoundEnabled", c.stored);
    EXPECT_EQ(Preferences::soundEnabled().value(), c.on) << c.stored;
    EXPECT_EQ(store().getInt("SoundEnabled", 99), c.rewritten) << c.stored;
  }
}

TEST_F(PreferencesTest, SettingTheSameValueWritesNothing) {
  Preferences::vibrationEnabled();
  // The deleted key serves as a probe: the switch is already on, so setting it to true must not
  // bring the key back, while setting it to false must write 0.
  store().deleteKey("VibrationEnabled");
  Preferences::vibrationEnabled().set(true);
  EXPECT_FALSE(store().hasKey("VibrationEnabled"));
  Preferences::vibrationEnabled().set(false);
  EXPECT_EQ(store().getInt("VibrationEnabled", -1), 0);
}

TEST_F(PreferencesTest, CameraAndLightExcludeEachOtherBothWays) {
  BoolValue& camera = Preferences::cameraEnabled();
  BoolValue& light = Preferences::lightEnabled();
  ASSERT_TRUE(light.value());

  // One call changes both switches and both stored values: camera goes from 0 to 1 and light from
  // 1 to 0.
  camera.set(true);
  EXPECT_FALSE(light.value());
  EXPECT_EQ(store().getInt("CameraEnabled", -1), 1);
  EXPECT_EQ(store().getInt("LightEnabled", -1), 0);

  light.set(true);
  EXPECT_FALSE(camera.value());
  EXPECT_EQ(store().getInt("LightEnabled", -1), 1);
  EXPECT_EQ(store().getInt("CameraEnabled", -1), 0);

  light.set(false);  // turning one off leaves the other alone
  EXPECT_FALSE(camera.value());
  EXPECT_EQ(store().getInt("CameraEnabled", -1), 0);
}

TEST_F(PreferencesTest, BothStoredOnLoadsCameraOffAndLightOn) {
  // The store can hold a pair the switches never allow. Loading settles it in favour of the light
  // and writes the corrected camera value back.
  store().setInt("CameraEnabled", 1);
  store().setInt("LightEnabled", 1);
  EXPECT_FALSE(Preferences::cameraEnabled().value());
  EXPECT_TRUE(Preferences::lightEnabled().value());
  EXPECT_EQ(store().getInt("CameraEnabled", -1), 0);
  EXPECT_EQ(store().getInt("LightEnabled", -1), 1);
}

TEST_F(PreferencesTest, ANewSceneReadsTheStoreAgain) {
  Preferences::soundEnabled().set(false);
  nextScene();
  EXPECT_FALSE(Preferences::loaded());
  // The store is changed directly while nothing is loaded, so reading true proves that the value
  // came from the store and not from the earlier scene.
  store().setInt("SoundEnabled", 1);
  EXPECT_TRUE(Preferences::soundEnabled().value());
}

}  // namespace
}  // namespace gb
