/*
 * Drives groups of animators, each holding a list of states, through the static SetState and
 * SetDefault calls and checks where position, scale and colour end up. Changing an enabled
 * animator's state value starts tweens towards that entry of its list, while SetDefault snaps to
 * entry 0 without playing anything. Tests advance time with seconds() and sample values halfway
 * through or just after a transition. Nearly all elements share the group name "g", so one call
 * reaches every one of them in the test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "helpers/SceneFixture.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/Image.h"
#include "uifx/VUIAnimator.h"

namespace gb {
namespace {

using State = VUIAnimator::State;

// A linear state; the defaults are the sentinels.
State linear(float time, Vec2 pos, Vec3 scale = {-1, -1, -1}, Color color = {0, 0, 0, 0},
             bool active = true) {
  State s;
  s.time = time;
  s.pos = pos;
  s.scale = scale;
  s.color = color;
  // Linear easing makes mid-transition values predictable: half the time gives half the distance.
  s.ease = Ease::Linear;
  s.active = active;
  return s;
}

// The two states differ in position, scale and colour, so a tween that fails to run shows up in
// whichever property it drives.
const State kHome = linear(0.5f, {0, 0}, {1, 1, 1}, {1, 1, 1, 1});
const State kShown = linear(1, {100, 50}, {2, 2, 1}, {1, 0, 0, 1});

class VUIAnimatorTest : public test::SceneFixture {
 protected:
  // An element of the group with an image; it stays inactive and never enabled unless `active`.
  VUIAnimator* element(const std::string& name, std::vector<State> states, bool active = true,
                       const std::string& group = "g") {
    Node* n = scene->createNode(name);
    // The node is switched off before the animator is added, so enabling cannot happen until the
    // group name and state list are filled in.
    n->setActive(false);
    n->addComponent<Image>();
    auto* a = n->addComponent<VUIAnimator>();
    a->nameAnimator = group;
    a->stateList = std::move(states);
    if (active) n->setActive(true);
    return a;
  }
  static Vec2 pos(const VUIAnimator* a) { return a->node().rect().anchoredPosition; }
  static Color color(const VUIAnimator* a) { return a->node().getComponent<Image>()->color; }
};

// The way a screen's element is written in a scene file.
const char* kShownScene = R"({"name": "menu", "nodes": [
  {"name": "Title", "rect": {"pos": [0, 0]}, "components": [
    {"type": "Image"},
    {"type": "VUIAnimator", "nameAnimator": "g", "stateList": [
      {"time": 0.5, "pos": [0, 0], "scale": [1, 1, 1], "color": [1, 1, 1, 1], "ease": "Linear"},
      {"time": 1, "pos": [100, 50], "scale": [2, 2, 1], "color": [1, 0, 0, 1], "ease": "Linear"}]}]}]})";

TEST_F(VUIAnimatorTest, SetDefaultThenSetStateReplaysFromStateZeroOnElementsAlreadyShown) {
  auto menu = SceneLoader::loadText(kShownScene, "menu.json");
  auto* a = menu->find("/Title")->getComponent<VUIAnimator>();
  VUIAnimator::SetState("g", 1);
  // State 1 takes 1 s; the extra 0.1 s lets its tweens finish.
  seconds(1.1);
  ASSERT_EQ(pos(a), kShown.pos);

  VUIAnimator::SetDefault("g");
  EXPECT_EQ(pos(a), kHome.pos);  // at once
  EXPECT_EQ(a->node().localScale(), kHome.scale);
  EXPECT_EQ(color(a), kHome.color);
  // The value has to return to 0 as well as the visuals. Were it still 1, the next SetState to 1
  // would count as no change and play nothing.
  EXPECT_EQ(a->state.value(), 0);

  VUIAnimator::SetState("g", 1);
  seconds(0.5);
  // Halfway from home to shown: x is 0 to 100, so 50; y is 0 to 50, so 25; scale is 1 to 2, so
  // 1.5; green is 1 to 0, so 0.5.
  EXPECT_NEAR(pos(a).x, 50, 0.5);
  EXPECT_NEAR(pos(a).y, 25, 0.5);
  EXPECT_NEAR(a->node().localScale().x, 1.5, 0.01);
  EXPECT_NEAR(color(a).g, 0.5, 0.01);
  seconds(0.6);
  EXPECT_EQ(pos(a), kShown.pos);
  EXPECT_EQ(a->node().localScale(), kShown.scale);
  EXPECT_EQ(color(a), kShown.color);
}

TEST_F(VUIAnimatorTest, SetStateOnNeverEnabledElementResetsToZeroAndShowsOnlyTheSecondTransition) {
  VUIAnimator* a = element("a", {kHome, kShown, kHome}, false);
  // An off-home starting point reveals which position the later move begins from.
  a->node().setAnchoredPosition({30, 0});
  a->state.set(2);
  std::vector<int> seen;
  auto sub = a->state.subscribe([&](const int& v) { seen.push_back(v); });

  VUIAnimator::SetState("g", 1);
  EXPECT_TRUE(a->node().activeSelf());
  // The leading 2 is the current value, delivered on subscribing; 0 is the reset and 1 the
  // requested state.
  EXPECT_EQ(seen, (std::vector<int>{2, 0, 1}));  // the forced reset notifies even before any change
  EXPECT_TRUE(a->isScene);
  // The move into state 0 was paused before its first step: the element heads from where it was.
  seconds(0.5);
  // From (30, 0) to (100, 50) the halfway point is (65, 25). Had the element first reached home, x
  // would be 50 here.
  EXPECT_NEAR(pos(a).x, 65, 0.5);
  EXPECT_NEAR(pos(a).y, 25, 0.5);
  seconds(0.6);
  EXPECT_EQ(pos(a), kShown.pos);
}

TEST_F(VUIAnimatorTest, InactiveStateDeactivatesOnlyWhenItsMoveEnds) {
  VUIAnimator* moving =
      element("moving", {linear(0, {0, 0}), linear(0.5f, {50, 0}, {2, 2, 1}, {0, 0, 0, 0}, false)});
  // Position (-1, -1) is the sentinel for no move, so this element changes scale without getting a
  // position tween.
  VUIAnimator* still =
      element("still", {linear(0, {0, 0}), linear(0.5f, {-1, -1}, {2, 2, 1}, {0, 0, 0, 0}, false)});
  frames(1);
  VUIAnimator::SetState("g", 1);
  seconds(0.25);
  EXPECT_TRUE(moving->node().activeSelf());  // visible while it moves
  // The total is now 0.6 s, past the 0.5 s transition.
  seconds(0.35);
  EXPECT_EQ(moving->node().localScale(), (Vec3{2, 2, 1}));
  EXPECT_FALSE(moving->node().activeSelf());
  EXPECT_EQ(still->node().localScale(), (Vec3{2, 2, 1}));
  // Deactivation hangs on the end of the position tween. The scale change finishing does not
  // trigger it, so this element stays active although its state is marked inactive.
  EXPECT_TRUE(still->node().activeSelf());  // no move of its own, and the old one ended long ago
}

TEST_F(VUIAnimatorTest, SetStateWithTheCurrentStateAnimatesNothing) {
  VUIAnimator* a = element("a", {kHome, kShown});
  VUIAnimator::SetState("g", 1);
  seconds(1.1);
  // A hand-set position acts as a marker: a replayed transition would pull the element away from
  // (7, 7) towards (100, 50).
  a->node().setAnchoredPosition({7, 7});
  TweenPtr before = a->posTween;

  VUIAnimator::SetState("g", 1);
  seconds(0.5);
  EXPECT_EQ(pos(a), (Vec2{7, 7}));
  EXPECT_EQ(a->posTween, before);
  // No running tweens at all also rules out a restarted scale or colour change, which the position
  // checks would miss.
  EXPECT_EQ(Tweens::activeCount(), 0u);
}

TEST_F(VUIAnimatorTest, TemplateAnimatorIsIgnoredBySetStateButResetBySetDefault) {
  auto tree = std::make_unique<Node>("Card");
  tree->setActive(false);
  tree->setAnchoredPosition({5, 5});
  tree->addComponent<Image>();
  auto* t = tree->addComponent<VUIAnimator>();
  t->nameAnimator = "g";
  State home = kHome;
  home.pos = {-1, -1};  // no sentinel when snapping
  // Four entries make index 3 valid, and 3 differs from both the requested state 1 and the default
  // 0, so either kind of change would be noticed.
  t->stateList = {home, kShown, kShown, kShown};
  t->state.set(3);
  Node* card = scene->addTemplate(std::move(tree));
  VUIAnimator* shown = element("a", {kHome, kShown});

  VUIAnimator::SetState("g", 1);
  EXPECT_EQ(shown->state.value(), 1);
  EXPECT_FALSE(card->activeSelf());
  EXPECT_EQ(t->state.value(), 3);
  EXPECT_FALSE(t->isScene);

  VUIAnimator::SetDefault("g");
  // SetDefault writes the position literally, so (-1, -1) is really applied here, whereas a
  // transition would read it as no move.
  EXPECT_EQ(card->rect().anchoredPosition, (Vec2{-1, -1}));
  EXPECT_EQ(t->state.value(), 0);
  EXPECT_FALSE(card->activeSelf());

  // A copy placed in the scene belongs to it and follows the group.
  Node* copy = scene->instantiate(*card, nullptr);
  auto* c = copy->getComponent<VUIAnimator>();
  VUIAnimator::SetState("g", 1);
  EXPECT_TRUE(copy->activeSelf());
  EXPECT_TRUE(c->isScene);
  EXPECT_EQ(c->state.value(), 1);
  EXPECT_FALSE(card->activeSelf());
}

TEST_F(VUIAnimatorTest, StateOutsideTheListIsLoggedAndLeavesTheRunningTransition) {
  VUIAnimator* a = element("a", {kHome, kShown});
  VUIAnimator::SetState("g", 1);
  seconds(0.5);
  // Valid indexes are 0 and 1. A direct call with a bad index throws, while the group call below
  // logs the problem and carries on; neither may stop the tweens already halfway through.
  EXPECT_THROW(a->Animation(-1), Error);
  ASSERT_TRUE(a->posTween->isPlaying());

  VUIAnimator::SetState("g", 7);
  EXPECT_TRUE(Log::contains("has no state 7"));
  EXPECT_TRUE(a->posTween->isPlaying());
  EXPECT_TRUE(a->colorTween->isPlaying());
  seconds(0.6);
  EXPECT_EQ(pos(a), kShown.pos);
  EXPECT_EQ(color(a), kShown.color);
}

TEST_F(VUIAnimatorTest, DisabledElementPlaysOnlyTheLastStateSetOnEnable) {
  VUIAnimator* a = element("a", {kHome, kShown, linear(1, {-50, 0})});
  frames(1);
  a->node().setActive(false);
  // While the node is inactive the value changes but nothing plays, so the element is still at
  // home below. Enabling then plays towards the value held at that moment, 1, ending at (100, 50);
  // playing the earlier 2 last would end at (-50, 0).
  a->state.set(2);
  a->state.set(1);
  EXPECT_EQ(pos(a), kHome.pos);
  a->node().setActive(true);
  seconds(1.1);
  EXPECT_EQ(pos(a), kShown.pos);
}

}  // namespace
}  // namespace gb
