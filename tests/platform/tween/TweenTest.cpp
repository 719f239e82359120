/*
 * Steps tweens through simulated time and compares what their callbacks received with values
 * worked out by hand. The callbacks write into local variables, which are read once seconds() or
 * frames() has moved the clock on. Where a number in mid-flight is expected, Ease::Linear makes it
 * simply the elapsed share of the duration.
 */
#include <gtest/gtest.h>

#include <vector>

#include "helpers/SceneFixture.h"
#include "platform/tween/Tween.h"

namespace gb {
namespace {

class TweenTest : public test::SceneFixture {};

struct Case {
  float scale;
  bool realTime;
  float afterOneSecond;  // value of a linear 0 → 1 tween over 2 s after one real second
};

TEST_F(TweenTest, ProgressFollowsScaledOrRealTime) {
  for (Case c : {Case{1, false, 0.5f}, Case{0.5f, false, 0.25f}, Case{0, false, 0}, Case{0, true, 0.5f}}) {
    SCOPED_TRACE(testing::Message() << c.scale << " real " << c.realTime);
    // The time scale is shared state, and the 2 s tween of the case before still has time left, so
    // the services are reset first.
    resetFrameworkServices();
    Time::setTimeScale(c.scale);
    float v = 0;
    Tweens::to<float>(0, 1, 2, [&](const float& x) { v = x; })->setEase(Ease::Linear).setRealTime(c.realTime);
    seconds(1);
    EXPECT_NEAR(v, c.afterOneSecond, 1e-4);
  }
}

TEST_F(TweenTest, CompletionKillAndPause) {
  float v = 0;
  int done = 0;
  auto t = Tweens::to<float>(0, 10, 0.5f, [&](const float& x) { v = x; });
  t->onComplete([&] { ++done; });
  seconds(0.5);
  EXPECT_FLOAT_EQ(v, 10);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(t->isPlaying());

  // Stopped a quarter through: v keeps its last value and done stays at 1, because kill(false)
  // skips the completion.
  auto k = Tweens::to<float>(0, 10, 1, [&](const float& x) { v = x; });
  k->onComplete([&] { ++done; });
  seconds(0.25);
  k->kill(false);
  float at = v;
  seconds(1);
  EXPECT_EQ(v, at);
  EXPECT_EQ(done, 1);

  auto c = Tweens::to<float>(0, 10, 1, [&](const float& x) { v = x; });
  c->setEase(Ease::Linear).onComplete([&] { ++done; });
  seconds(0.25);
  c->pause();
  seconds(1);
  EXPECT_NEAR(v, 2.5, 1e-3);
  EXPECT_TRUE(c->isActive());
  c->kill(true);  // complete: jumps to the end and runs the completion
  EXPECT_FLOAT_EQ(v, 10);
  EXPECT_EQ(done, 2);
}

TEST_F(TweenTest, EndlessLoopRestartsFromTheStartEachCycle) {
  Vec3 rot;
  auto t = Tweens::to<Vec3>({0, 0, 0}, {0, 0, -360}, 0.5f, [&](const Vec3& r) { rot = r; });
  t->setEase(Ease::Linear).setLoops(-1);
  seconds(0.25);
  EXPECT_NEAR(rot.z, -180, 1e-2);
  // 0.75 s in all is one and a half cycles: a fresh start gives -180 again, where turning on from
  // -360 would give -540.
  seconds(0.5);
  EXPECT_NEAR(rot.z, -180, 1e-2);
  EXPECT_TRUE(t->isPlaying());
}

TEST_F(TweenTest, IdsKillWithoutCompletingAndDelayedCallsRun) {
  int fired = 0;
  Tweens::delayedCall(1, [&] { ++fired; })->setId("toast");
  Tweens::delayedCall(1, [&] { ++fired; })->setId("other");
  EXPECT_EQ(Tweens::killById("toast"), 1);
  seconds(1.5);
  EXPECT_EQ(fired, 1);
}

TEST_F(TweenTest, CompletionMayStartTheNextTweenWhichBeginsNextFrame) {
  std::vector<float> values;
  Tweens::to<float>(0, 1, 1, [&](const float&) {})->setEase(Ease::Linear).onComplete([&] {
    Tweens::to<float>(0, 1, 1, [&](const float& x) { values.push_back(x); })->setEase(Ease::Linear);
  });
  // The first tween ends in the last of these frames. The one its completion starts is not stepped
  // in that same frame, so nothing is recorded yet.
  seconds(1);
  EXPECT_TRUE(values.empty());
  frames(1);
  ASSERT_EQ(values.size(), 1u);
  EXPECT_NEAR(values[0], 1.0 / 60, 1e-4);
}

TEST_F(TweenTest, TweenBoundToADestroyedTargetStopsQuietly) {
  Node* n = scene->createNode("n");
  // The last argument binds the tween to n. The callback holds a bare pointer, so it must not run
  // once the node is gone.
  Tweens::to<float>(0, 1, 1, [n](const float& x) { n->setLocalScale({x, x, 1}); }, n);
  scene->destroy(n);
  seconds(1);
  EXPECT_EQ(Tweens::activeCount(), 0u);
}

TEST(Ease, NamedCurvesMatchTheirShape) {
  EXPECT_FLOAT_EQ(evaluate(Ease::Linear, 0.25f), 0.25f);
  EXPECT_GT(evaluate(Ease::OutBack, 0.7f), 1.0f);  // overshoots before settling
  EXPECT_FLOAT_EQ(evaluate(Ease::OutBack, 1), 1);
  EXPECT_EQ(easeFromName("OutBack"), Ease::OutBack);
  EXPECT_FALSE(easeFromName("Wobbly"));
}

}  // namespace
}  // namespace gb
