/*
 * Checks that the player is told by a toast, in the device language, when settings cannot be
 * saved, and only once in a run. One case starts on a read-only store; the other begins with
 * working writes and swaps the read-only store in later. Each case gets a new scene and a new
 * watch.
 */
#include "app/SaveWarning.h"

#include <gtest/gtest.h>

#include "helpers/SceneFixture.h"
#include "helpers/ScratchFolder.h"
#include "platform/device/Language.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/Text.h"
#include "uifx/VToast.h"

namespace gb {
namespace {

class SaveWarningTest : public test::SceneFixture {
 protected:
  void TearDown() override {
    warning.dispose();
    KeyValueStore::setCurrent(nullptr);
    Language::clearOverride();
    SceneFixture::TearDown();
  }
  // The text of the toast on screen, empty when none is.
  std::string toast() const {
    if (!VToast::staticObj) return "";
    // The text sits in the toast's node tree: first child, then that one's second child.
    return VToast::staticObj->child(0)->child(1)->getComponent<Text>()->text;
  }
  // A store on a file that can be read but not written.
  void useReadOnlyStore() {
    // Opened normally and dropped at once, so that the read-only open has a file to read.
    KeyValueStore::open(dir / "settings.db").reset();
    KeyValueStore::setCurrent(KeyValueStore::openReadOnly(dir / "settings.db"));
  }

  test::ScratchFolder dir;
  Subscription warning;
};

TEST_F(SaveWarningTest, ToldOnceARunInTheDeviceLanguage) {
  struct Case {
    const char* what;
    const char* language;
    bool readOnlyAtStart;
    const char* text;
  } cases[] = {
      {"read-only from the start", "en", true, "Settings cannot be saved: changes last until the app is closed"},
      {"refused later", "ru", false, "Не удаётся сохранить настройки: изменения действуют до выхода из приложения"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    scene = std::make_unique<Scene>("run");  // the old scene goes, and with it the statics
    loop = std::make_unique<FrameLoop>(*scene);
    Language::setOverride(c.language);
    // The store is in place before watch() starts, so the first case must warn without any write.
    if (c.readOnlyAtStart) useReadOnlyStore();
    else KeyValueStore::setCurrent(KeyValueStore::inMemory());
    warning = SaveWarning::watch();
    frames(1);
    if (!c.readOnlyAtStart) {
      EXPECT_EQ(toast(), "") << "nothing to tell while writes are saved";
      KeyValueStore::current().setInt("SoundEnabled", 0);
      EXPECT_EQ(toast(), "");
      useReadOnlyStore();
      KeyValueStore::current().setInt("SoundEnabled", 1);
    }
    EXPECT_EQ(toast(), c.text);
    seconds(VToast::showTime + 0.1);
    ASSERT_EQ(toast(), "");
    // Two more refused writes, to different keys, must both stay silent.
    KeyValueStore::current().setInt("SoundEnabled", 0);
    KeyValueStore::current().setInt("item_a", 1);
    frames(1);
    EXPECT_EQ(toast(), "") << "told once a run";
  }
}

}  // namespace
}  // namespace gb
