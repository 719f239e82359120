#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ads/Rubbish.h"
#include "app/Game.h"
#include "helpers/SceneFixture.h"
#include "platform/scene/SceneLoader.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/ResourceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "scan/GameMode.h"

namespace gb {
namespace {

bool sameRect(const RectF& a, const RectF& b) {
  return std::fabs(a.x - b.x) < 1 && std::fabs(a.y - b.y) < 1 && std::fabs(a.width - b.width) < 1 &&
         std::fabs(a.height - b.height) < 1;
}
bool inside(const RectF& inner, const RectF& outer) {
  return inner.x >= outer.x - 1 && inner.y >= outer.y - 1 && inner.right() <= outer.right() + 1 &&
         inner.top() <= outer.top() + 1;
}

// The app's board as built: which of its items the locks of the scene cover. The lock overlays
// sit beside the buttons the board makes, placed by the scene, so a change of the board's layout
// that leaves a lock over the wrong item, or over nothing, shows here.
class BoardLocksTest : public test::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    KeyValueStore::setCurrent(KeyValueStore::inMemory());
    KeyValueStore::current().setInt("policy_accept", 1);
    ResourceStore::setOverride(std::filesystem::path(GB_BINARY_DIR) / "data");
    loop.reset();
    scene.reset();  // before the load: a scene going away resets the statics
    scene = SceneLoader::loadFile(std::filesystem::path(GB_SOURCE_DIR) / "scene/glimmerbox.json");
    loop = std::make_unique<FrameLoop>(*scene);
    Game::instance->btnPlay();
    seconds(1);
    Game::instance->btnChoose(2);
    seconds(1);
    mode = scene->findAll<GameMode>().at(0);
  }
  void TearDown() override {
    loop.reset();
    scene.reset();
    ResourceStore::setOverride(std::nullopt);
    SceneFixture::TearDown();
  }

  // The board's buttons of group g, shown and laid out, in the order the board made them.
  std::vector<Button*> showGroup(int g) {
    mode->btnGroup(g);
    frames(1);
    UiSystem::layout(*scene);
    std::vector<Button*> buttons;
    Node* container = mode->groupTransL.at(size_t(g)).get();
    Node* holder = g == 3 ? container->child(0) : container;
    for (size_t i = 0; i < holder->childCount(); ++i) {
      Node* c = holder->child(i);
      if (!c->getComponent<Rubbish>() && c->getComponent<Button>()) buttons.push_back(c->getComponent<Button>());
    }
    return buttons;
  }
  std::vector<Rubbish*> locksIn(const Node& holder) {
    std::vector<Rubbish*> locks;
    for (Rubbish* r : scene->findAll<Rubbish>(true))
      if (r->node().parent() == &holder) locks.push_back(r);
    return locks;
  }

  GameMode* mode = nullptr;
};

TEST_F(BoardLocksTest, EachLockedPhraseHasItsOwnOverlayExactlyOverItAndTheFirstSixAreFree) {
  std::vector<Button*> phrases = showGroup(3);
  ASSERT_EQ(phrases.size(), 9u);
  std::vector<Rubbish*> locks = locksIn(*mode->groupTransL[3]->child(0));
  ASSERT_EQ(locks.size(), 3u);
  std::set<size_t> guarded;
  std::set<std::string> keys;
  for (Rubbish* lock : locks) {
    SCOPED_TRACE(lock->node().path());
    RectF over = UiRect::screenRect(*lock->lockObj);
    size_t covered = phrases.size();
    for (size_t i = 0; i < phrases.size(); ++i)
      if (sameRect(UiRect::screenRect(phrases[i]->node()), over)) covered = i;
    ASSERT_LT(covered, phrases.size()) << "over no phrase";
    EXPECT_GE(covered, 6u) << "over one of the free phrases";
    guarded.insert(covered);
    keys.insert(lock->prefsName);
    EXPECT_TRUE(lock->lockObj->activeSelf());
  }
  EXPECT_EQ(guarded.size(), 3u);
  EXPECT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys.count("lock_phrases_more"), 1u);  // the key of earlier versions guards a phrase again
}

TEST_F(BoardLocksTest, TheNewGroupIsLockedWholeAndTheOthersAreFree) {
  for (int g : {0, 1, 2}) EXPECT_TRUE(locksIn(*mode->groupTransL.at(size_t(g))).empty()) << "group " << g;
  std::vector<Button*> sounds = showGroup(4);
  ASSERT_EQ(sounds.size(), 4u);
  std::vector<Rubbish*> locks = locksIn(*mode->groupTransL[4]);
  ASSERT_EQ(locks.size(), 1u);
  RectF over = UiRect::screenRect(*locks[0]->lockObj);
  for (Button* b : sounds) EXPECT_TRUE(inside(UiRect::screenRect(b->node()), over)) << b->node().path();
  EXPECT_EQ(locks[0]->lockObj->siblingIndex(), locks[0]->lockObj->parent()->childCount() - 1);  // drawn above them
}

}  // namespace
}  // namespace gb
