#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "app/Game.h"
#include "helpers/SceneFixture.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/Image.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/ResourceStore.h"
#include "uifx/VUIAnimator.h"

namespace gb {
namespace {

struct PanelGroup {
  const char* panel;
  const char* group;
};
constexpr PanelGroup kPanels[] = {{"/Canvas/Menu", "start"}, {"/Canvas/Choose", "choose"}, {"/Canvas/Game", "game"}};

bool near(float a, float b) { return std::fabs(a - b) < 0.01f; }

// The app's scene animates each panel's elements: every animator carries the group of the panel
// it lies in, moves between a start pose and a different rest pose, and comes to rest each time
// its panel is shown.
class SceneMotionTest : public test::SceneFixture {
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
  }
  void TearDown() override {
    loop.reset();
    scene.reset();
    ResourceStore::setOverride(std::nullopt);
    SceneFixture::TearDown();
  }

  static const char* panelOf(const Node& n) {
    for (const PanelGroup& p : kPanels) {
      std::string prefix = std::string(p.panel) + "/";
      if (n.path().rfind(prefix, 0) == 0) return p.panel;
    }
    return nullptr;
  }

  // Where the element is, against the rest pose; empty when it is there.
  static std::string awayFromRest(VUIAnimator& a) {
    const VUIAnimator::State& rest = a.stateList.at(1);
    Node& rect = *a.rectTrans;
    Vec2 p = rect.rect().anchoredPosition;
    Vec3 s = rect.localScale();
    Color c = a.image->color;
    std::string where = a.node().path() + ": ";
    if (!(rest.pos.x == -1 && rest.pos.y == -1) && !(near(p.x, rest.pos.x) && near(p.y, rest.pos.y)))
      return where + "position " + std::to_string(p.x) + ", " + std::to_string(p.y);
    if (rest.scale.x != -1 && !(near(s.x, rest.scale.x) && near(s.y, rest.scale.y)))
      return where + "scale " + std::to_string(s.x);
    bool paint = rest.color.r != 0 || rest.color.g != 0 || rest.color.b != 0 || rest.color.a != 0;
    if (paint && !near(c.a, rest.color.a)) return where + "alpha " + std::to_string(c.a);
    return "";
  }

  // The group's elements on show; those the mode hides are not seen and need not move.
  void expectGroupAtRest(const char* group) {
    int seen = 0;
    for (VUIAnimator* a : scene->findAll<VUIAnimator>()) {
      if (a->nameAnimator != group || !a->node().activeInHierarchy()) continue;
      ++seen;
      EXPECT_EQ(a->state.value(), 1) << a->node().path();
      EXPECT_EQ(awayFromRest(*a), "");
    }
    EXPECT_GE(seen, 3) << "group " << group;
  }
};

TEST_F(SceneMotionTest, EveryAnimatorBelongsToItsPanelAndMoves) {
  auto animators = scene->findAll<VUIAnimator>(true);
  ASSERT_FALSE(animators.empty());
  for (VUIAnimator* a : animators) {
    SCOPED_TRACE(a->node().path());
    const char* panel = panelOf(a->node());
    ASSERT_NE(panel, nullptr);
    for (const PanelGroup& p : kPanels) {
      if (std::string(p.panel) == panel) {
        EXPECT_EQ(a->nameAnimator, p.group);
      }
    }
    ASSERT_EQ(a->stateList.size(), 2u);
    const VUIAnimator::State &start = a->stateList[0], &rest = a->stateList[1];
    bool moves = !(start.pos == rest.pos) || !(start.scale == rest.scale) || start.color.a != rest.color.a;
    EXPECT_TRUE(moves);
    EXPECT_GT(start.scale.x, 0);  // a real start pose: the snap applies it as it stands
    EXPECT_GE(rest.time, 0.3f);
    EXPECT_LE(rest.time, 0.6f);
  }
}

TEST_F(SceneMotionTest, EachPanelComesToRestWhenShown) {
  seconds(1);
  expectGroupAtRest("start");  // the menu, shown at start
  Game& game = *Game::instance;
  game.btnPlay();
  seconds(1);
  expectGroupAtRest("choose");
  for (int32_t mode = 0; mode < 4; ++mode) {
    game.btnChoose(mode);
    seconds(1);
    expectGroupAtRest("game");
    game.btnBack();
    seconds(1);
    expectGroupAtRest("start");
    game.btnPlay();
    seconds(1);
  }
}

TEST_F(SceneMotionTest, TheMenuMascotCyclesThroughItsFramesWithoutEnd) {
  Image& mascot = *scene->find("/Canvas/Menu/Logo/Mascot")->getComponent<Image>();
  std::set<std::string> shown;
  for (int i = 0; i < 60 * 12; ++i) {  // three rounds at the longest frame times
    frames(1);
    shown.insert(mascot.sprite->name());
  }
  EXPECT_EQ(shown, (std::set<std::string>{"pictures/mascot_0", "pictures/mascot_1", "pictures/mascot_2"}));
  EXPECT_EQ(mascot.color, (Color{1, 1, 1, 1}));  // no fade: it loops for as long as the menu is shown
  EXPECT_TRUE(mascot.node().activeInHierarchy());
}

}  // namespace
}  // namespace gb
