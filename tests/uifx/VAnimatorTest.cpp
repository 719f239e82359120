/*
 * Checks a component that plays a list of sprites on an image, showing each for a random time
 * within its range. With a loop count of 0 it runs on; with a positive one it ends in a fade on
 * the last frame and switches its node off. The tests build a three-frame animation, advance the
 * clock in small steps and compare the sprites seen with the expected order. Playback starts when
 * the node becomes active.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "helpers/SceneFixture.h"
#include "platform/device/Random.h"
#include "platform/rx/Timers.h"
#include "platform/ui/Image.h"
#include "uifx/VAnimator.h"

namespace gb {
namespace {

SpritePtr sprite(int w, int h) {
  return Sprite::create(std::make_shared<const Texture>(RgbaImage(w, h)), "frame");
}

VAnimator::Frame frame(SpritePtr s, float timeMin, float timeMax) {
  VAnimator::Frame f;
  f.sprite = std::move(s);
  f.timeMin = timeMin;
  f.timeMax = timeMax;
  return f;
}

class VAnimatorTest : public test::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    // A fixed seed makes the random frame times the same on every run.
    Random::seed(7);
    // The sizes all differ, so a size taken over from a sprite shows which one it came from.
    sprites = {sprite(4, 4), sprite(8, 6), sprite(2, 2)};
  }
  // Three frames of `seconds` each, on a 50 × 50 image.
  VAnimator* animator(int loopCount, float seconds = 0.1f, bool badCut = false) {
    Node* n = scene->createNode("anim");
    // The node stays inactive until the count and the frames are in place, as activating it with
    // an empty list fails.
    n->setActive(false);
    n->setSizeDelta({50, 50});
    img = n->addComponent<Image>();
    auto* a = n->addComponent<VAnimator>();
    a->loopCount = loopCount;
    a->isBadCutSize = badCut;
    for (auto& s : sprites) a->frameList.push_back(frame(s, seconds, seconds));
    n->setActive(true);
    return a;
  }
  // Sprites are compared by identity, which works because the frames share these same objects; −1
  // means the image shows none of them.
  int shown() const {
    auto it = std::find(sprites.begin(), sprites.end(), img->sprite);
    return it == sprites.end() ? -1 : int(it - sprites.begin());
  }
  // The frames shown, one entry per change, over `s` seconds.
  std::vector<int> watch(double s) {
    std::vector<int> seen{shown()};
    // Adding 0.5 rounds to the nearest number of steps, so a quotient that falls just short of a
    // whole number does not lose a frame.
    for (int i = 0, n = int(s / kStep + 0.5); i < n; ++i) {
      frames(1);
      if (shown() != seen.back()) seen.push_back(shown());
    }
    return seen;
  }

  std::vector<SpritePtr> sprites;
  Image* img = nullptr;
};

TEST_F(VAnimatorTest, EndlessLoopsCycleWhileTwoLoopsFadeOutOnTheLastFrameAndDeactivate) {
  VAnimator* endless = animator(0);
  // Ten changes fit into 1.05 s, which makes eleven entries, and the spare 0.05 s keeps the end
  // away from a change. The third loop ends at 0.9 s, hence the count of 3.
  EXPECT_EQ(watch(1.05), (std::vector<int>{0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1}));
  EXPECT_TRUE(endless->node().activeSelf());
  EXPECT_EQ(endless->currentLoopCount, 3);
  EXPECT_EQ(img->color.a, 1);
  scene->destroy(&endless->node());
  frames(1);

  VAnimator* twice = animator(2);
  EXPECT_EQ(watch(0.65), (std::vector<int>{0, 1, 2, 0, 1, 2}));
  EXPECT_EQ(twice->currentLoopCount, 2);
  EXPECT_LT(img->color.a, 1);  // fading since 0.6 s
  EXPECT_GT(img->color.a, 0);
  EXPECT_TRUE(twice->node().activeSelf());
  EXPECT_EQ(watch(0.2), (std::vector<int>{2}));  // the last frame stays through the fade
  EXPECT_FALSE(twice->node().activeSelf());
  EXPECT_EQ(img->color.a, 0);
}

TEST_F(VAnimatorTest, EndlessAnimationHoldsOnlyItsPendingStep) {
  VAnimator* a = animator(0);
  seconds(3);  // thirty steps
  // A finished step must drop its handle, or the collection would grow for as long as the
  // animation runs.
  EXPECT_EQ(a->dis.size(), 1u);
  EXPECT_EQ(Timers::count(), 1u);
}

TEST_F(VAnimatorTest, ReEnablingAfterTheEndStartsOpaqueFromFrameZero) {
  VAnimator* a = animator(1);
  // Halfway through the second frame, well away from the changes at 0.1 and 0.2 s.
  seconds(0.15);
  ASSERT_EQ(shown(), 1);
  a->node().setActive(false);
  a->node().setActive(true);
  EXPECT_EQ(shown(), 0);  // a stop in mid-loop starts over too
  // Three frames end at 0.3 s, so this lands inside the fade.
  seconds(0.35);
  a->setEnabled(false);  // during the fade: the node still goes
  seconds(0.2);
  ASSERT_FALSE(a->node().activeSelf());
  // The component was disabled during the fade, so it must be enabled again before activating the
  // node can start it.
  a->setEnabled(true);

  a->node().setActive(true);
  EXPECT_EQ(shown(), 0);
  EXPECT_EQ(img->color, (Color{1, 1, 1, 1}));
  EXPECT_EQ(a->currentLoopCount, 0);
  EXPECT_EQ(watch(0.35), (std::vector<int>{0, 1, 2}));
  seconds(0.2);
  EXPECT_FALSE(a->node().activeSelf());
}

TEST_F(VAnimatorTest, FramesStandStillWhileTimeIsFrozen) {
  animator(0);
  Time::setTimeScale(0);
  EXPECT_EQ(watch(1), (std::vector<int>{0}));
  // The waiting step picks up where it stood, so exactly one change falls within the next 0.15 s.
  Time::setTimeScale(1);
  EXPECT_EQ(watch(0.15), (std::vector<int>{0, 1}));
}

TEST_F(VAnimatorTest, FrameTimesAreWholeMillisecondsSpreadOverTheRange) {
  // 0.1004 s rounds down to 0.100 s and 0.1006 s up to 0.101 s.
  animator(0, 0.1004f);
  // One frame of 0.1 s is just enough for the rounded 100 ms, but would fall short of the
  // unrounded 0.1004 s.
  loop->frame(0.1);
  EXPECT_EQ(shown(), 1);
  scene->destroy(scene->find("/anim"));
  // Lets the destruction take effect before another node of the same name is made.
  loop->frame(0.001);
  animator(0, 0.1006f);
  loop->frame(0.1);
  EXPECT_EQ(shown(), 0);
  loop->frame(0.001);
  EXPECT_EQ(shown(), 1);
  scene->destroy(scene->find("/anim"));
  loop->frame(0.001);

  VAnimator* a = animator(0);
  for (auto& f : a->frameList) f = frame(f.sprite, 0.1f, 0.3f);
  // The first step was already timed with the old range, so the node is switched off and on to
  // begin again with the new one.
  a->node().setActive(false);
  a->node().setActive(true);
  std::vector<int> ms;
  int last = shown(), since = 0;
  // With frames of 1 ms the count of frames between changes is the time in milliseconds. Over 300
  // samples none may leave 100 to 300, and the extremes must come within 10 of both ends, which
  // shows that the whole range is drawn from.
  while (ms.size() < 300) {
    loop->frame(0.001);
    ++since;
    if (shown() != last) {
      ms.push_back(since);
      last = shown();
      since = 0;
    }
  }
  EXPECT_GE(*std::min_element(ms.begin(), ms.end()), 100);
  EXPECT_LE(*std::max_element(ms.begin(), ms.end()), 300);
  EXPECT_LT(*std::min_element(ms.begin(), ms.end()), 110);
  EXPECT_GT(*std::max_element(ms.begin(), ms.end()), 290);
}

TEST_F(VAnimatorTest, ImageTakesEachSpritesSizeOnlyWhenCutSizesDiffer) {
  animator(0, 0.1f, true);
  seconds(0.1);
  // The second sprite, 8 × 6, is showing by now and has set the size; with the flag off the image
  // keeps its 50 × 50.
  EXPECT_EQ(img->node().rect().sizeDelta, (Vec2{8, 6}));
  scene->destroy(scene->find("/anim"));
  frames(1);
  animator(0, 0.1f, false);
  seconds(0.1);
  EXPECT_EQ(img->node().rect().sizeDelta, (Vec2{50, 50}));
}

TEST_F(VAnimatorTest, EmptyFrameListFailsTheEnableAfterResettingTheColour) {
  Node* n = scene->createNode("anim");
  n->setActive(false);
  img = n->addComponent<Image>();
  img->color = {1, 1, 1, 0.3f};
  n->addComponent<VAnimator>();
  // With no frame in the list the enable fails, which shows up as a log line rather than an
  // exception here. By then the faded colour is opaque again, and no timer has been started.
  n->setActive(true);
  EXPECT_TRUE(Log::contains("has no frames"));
  EXPECT_EQ(img->color, (Color{1, 1, 1, 1}));
  EXPECT_EQ(Timers::count(), 0u);
}

}  // namespace
}  // namespace gb
