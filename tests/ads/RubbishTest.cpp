/*
 * Follows a lockable item from a press, through the popup and the rewarded video, to its
 * unlocking. The tests watch three things that must agree: the isOpen value, the lock node and the
 * number stored under the item's key, where 1 means open. Reloading the scene on the same store
 * shows what outlives it. Unlocking needs a loaded video, so these tests let the load time pass
 * before they press Yes.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>

#include "ads/AdsFixture.h"
#include "platform/store/KeyValueStore.h"

namespace gb {
namespace {

class RubbishTest : public test::AdsFixture {
 protected:
  // Looked up on every call because some tests replace the current store midway.
  KeyValueStore& store() { return KeyValueStore::current(); }
  // A press on the item and its video watched to the end.
  void unlock(const std::string& name) {
    press("/Canvas/Items/" + name);
    press("/Canvas/Popup/Yes");
    primary->finishNow();
    // Gives the main loop time to deliver the outcome and the item time to act on it.
    frames(2);
  }
};

TEST_F(RubbishTest, ANewKeyStartsLockedAndIsWrittenAsZero) {
  start();
  EXPECT_TRUE(lock("ItemA").activeSelf());
  EXPECT_FALSE(item("ItemA").isOpen.value());
  EXPECT_TRUE(store().hasKey("item_a"));
  // The fallback of -1 tells a missing key from a stored 0.
  EXPECT_EQ(store().getInt("item_a", -1), 0);
}

TEST_F(RubbishTest, OnlyAStoredOneOpensAndOtherValuesAreOverwritten) {
  // With 2 stored, the item stays locked and its key is rewritten to 0; a stored 1 is left as it
  // is.
  const std::pair<int, bool> cases[] = {{1, true}, {2, false}, {-1, false}, {0, false}};
  for (auto [stored, open] : cases) {
    SCOPED_TRACE(stored);
    // Written before the scene loads, since the item reads its key while being enabled.
    store().setInt("item_a", stored);
    if (primary) restart();
    else start();
    EXPECT_EQ(item("ItemA").isOpen.value(), open);
    EXPECT_EQ(lock("ItemA").activeSelf(), !open);
    EXPECT_EQ(store().getInt("item_a", -1), open ? 1 : 0);
  }
}

TEST_F(RubbishTest, APressOffersNewElementsAndAWatchedVideoUnlocksForGood) {
  start();
  seconds(kLoad + 0.1);
  press("/Canvas/Items/ItemA");
  EXPECT_TRUE(popupOpen());
  EXPECT_EQ(popup().typePopup, 3);
  EXPECT_EQ(popup().messageText->text, "Open new elements for viewing ads?");

  press("/Canvas/Popup/Yes");
  primary->finishNow();
  frames(2);
  EXPECT_FALSE(popupOpen());
  EXPECT_FALSE(lock("ItemA").activeSelf());
  EXPECT_EQ(store().getInt("item_a"), 1);
  EXPECT_TRUE(lock("ItemB").activeSelf());

  restart();
  EXPECT_TRUE(item("ItemA").isOpen.value());
  EXPECT_FALSE(lock("ItemA").activeSelf());
  press("/Canvas/Items/ItemA");  // an open item still offers
  EXPECT_TRUE(popupOpen());
}

TEST_F(RubbishTest, AnOfferCancelledForOneItemThenWonForAnotherUnlocksOnlyTheOther) {
  start();
  seconds(kLoad + 0.1);
  press("/Canvas/Items/ItemA");
  press("/Canvas/Popup/No");
  // Both items use the same popup, so a subscription left from the first offer would open ItemA
  // here as well.
  unlock("ItemB");
  EXPECT_TRUE(item("ItemB").isOpen.value());
  EXPECT_FALSE(item("ItemA").isOpen.value());
  EXPECT_TRUE(lock("ItemA").activeSelf());
  EXPECT_EQ(store().getInt("item_a"), 0);
}

TEST_F(RubbishTest, AVideoClosedEarlyLeavesTheItemLocked) {
  start();
  seconds(kLoad + 0.1);
  press("/Canvas/Items/ItemA");
  press("/Canvas/Popup/Yes");
  primary->closeNow();
  frames(2);
  EXPECT_FALSE(popupOpen());
  EXPECT_TRUE(lock("ItemA").activeSelf());
  EXPECT_EQ(store().getInt("item_a"), 0);
}

// The popup closed and the board left while the video played: the reward lands all the same,
// shown the next time the item is seen, or stored under its key when the item is gone.
TEST_F(RubbishTest, AVideoFinishedAfterItsPopupAndItemWentAwayStillUnlocks) {
  for (bool destroyed : {false, true}) {
    SCOPED_TRACE(destroyed ? "item destroyed" : "board hidden");
    // A new store for each pass; otherwise the 1 saved by the first would satisfy the second.
    KeyValueStore::setCurrent(KeyValueStore::inMemory());
    start();
    seconds(kLoad + 0.1);
    press("/Canvas/Items/ItemA");
    press("/Canvas/Popup/Yes");
    ASSERT_EQ(fullScreen(), AdOverlayKind::RewardedVideo);
    // Hidden before the reward arrives, so the unlock cannot depend on an open popup.
    popup().node().setActive(false);
    if (destroyed) scene->destroy(scene->find("/Canvas/Items/ItemA"));
    else scene->find("/Canvas/Items")->setActive(false);
    frames(1);
    primary->finishNow();
    frames(2);
    EXPECT_EQ(store().getInt("item_a"), 1);
    EXPECT_EQ(store().getInt("item_b"), 0);
    // With the item gone, the stored value is all that is left to check.
    if (destroyed) continue;
    // The item was inactive when the reward came, so it has to show the unlocked state on being
    // enabled again.
    scene->find("/Canvas/Items")->setActive(true);
    EXPECT_TRUE(item("ItemA").isOpen.value());
    EXPECT_FALSE(lock("ItemA").activeSelf());
    EXPECT_TRUE(lock("ItemB").activeSelf());
  }
}

TEST_F(RubbishTest, TheOverlayMovesLastWhenSiblingsAreAdded) {
  // The overlay as the pressable node itself, among buttons that are made after it.
  load(R"({"name": "board", "nodes": [
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Group", "children": [
        {"name": "lock", "components": [{"type": "Image"}, {"type": "Button"}, {"type": "Rubbish", "prefsName": "group"}]},
        {"name": "Early", "components": [{"type": "Image"}]}
      ]}
    ]}
  ]})");
  Node& group = *scene->find("/Canvas/Group");
  Node& overlay = *scene->find("/Canvas/Group/lock");
  EXPECT_EQ(overlay.siblingIndex(), 0);
  frames(1);  // the first look moves it
  EXPECT_EQ(overlay.siblingIndex(), 1);
  for (int i = 0; i < 3; ++i) group.addChild("Button" + std::to_string(i));
  // Adding siblings moves nothing by itself; the overlay notices the new count when the next frame
  // runs.
  EXPECT_EQ(overlay.siblingIndex(), 1);
  frames(1);
  // Five children now, so the last index is 4.
  EXPECT_EQ(overlay.siblingIndex(), 4);
  // Moving Early from the front to the end shifts the overlay from 4 to 3, and with the count
  // still five it stays there.
  group.child(0)->setSiblingIndex(4);  // same count: left where it is
  frames(1);
  EXPECT_EQ(overlay.siblingIndex(), 3);
}

TEST_F(RubbishTest, ConfigurationErrorsEndTheEnableWithALogLine) {
  load(R"({"name": "broken", "nodes": [
    {"name": "NoButton", "components": [{"type": "Rubbish", "prefsName": "a"}]},
    {"name": "NoLock", "components": [{"type": "Image"}, {"type": "Button"}, {"type": "Rubbish", "prefsName": "b"}]}
  ]})");
  frames(1);
  EXPECT_TRUE(Log::contains("Rubbish on /NoButton has no button"));
  EXPECT_TRUE(Log::contains("Rubbish on /NoLock: no node named \"lock\""));
  // The enable ends before the key is written, so a misconfigured item leaves no trace in the
  // store.
  EXPECT_FALSE(store().hasKey("a"));
  EXPECT_FALSE(store().hasKey("b"));
}

// Another copy of the app holds the store's write lock while the video is watched.
TEST_F(RubbishTest, AnUnlockTheStoreRefusesStaysOpenForTheRunAndIsSavedByTheNextWrite) {
  test::ScratchFolder dir;
  const auto file = dir / "settings.db";
  // Set before the scene loads, so that the items read and write this file from the start.
  KeyValueStore::setCurrent(KeyValueStore::open(file, std::chrono::milliseconds(20)));
  start();
  seconds(kLoad + 0.1);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  // Takes SQLite's write lock at once without changing anything, so the store's own writes are
  // refused until the rollback.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  unlock("ItemA");
  EXPECT_FALSE(lock("ItemA").activeSelf());
  EXPECT_FALSE(store().saved());

  restart();  // a scene reload within the same run
  // The file could not be written, so the open state can only come from what the store keeps in
  // memory.
  EXPECT_TRUE(item("ItemA").isOpen.value());
  EXPECT_FALSE(lock("ItemA").activeSelf());

  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // Writing an unrelated key also saves the unlock that was refused earlier.
  store().setInt("soundvolume", 1);
  EXPECT_TRUE(store().saved());
  KeyValueStore::setCurrent(nullptr);
  // Opened anew, so the 1 has to come from the file and not from the first store's memory.
  EXPECT_EQ(KeyValueStore::open(file)->getInt("item_a"), 1);
}

}  // namespace
}  // namespace gb
