/*
 * Checks how long the main loop may sleep before it must run another frame.
 * FrameDemand::framework() gives the soonest need among timers, posted work, tweens and routines,
 * in real seconds, from kNow to kNever. A FrameDemand object adds further sources to that, and its
 * waitAfterFrame turns the result into the loop's actual wait, remembering between calls whether a
 * follow-up frame is still owed.
 */
#include "platform/scene/FrameDemand.h"

#include <gtest/gtest.h>

#include "helpers/SceneFixture.h"
#include "platform/device/Clock.h"
#include "platform/rx/MainLoopQueue.h"
#include "platform/rx/Routine.h"
#include "platform/rx/Timers.h"
#include "platform/tween/Tween.h"

namespace gb::test {
namespace {

class FrameDemandTest : public SceneFixture {
 protected:
  static constexpr double kNever = FrameDemand::kNever;
  // Holds the subscriptions for the length of a test, since a timer is cancelled when its
  // subscription is dropped.
  std::vector<Subscription> timers;
};

TEST_F(FrameDemandTest, NothingPendingNeedsNoFrame) {
  EXPECT_EQ(FrameDemand::framework(), kNever);
  FrameDemand d;
  EXPECT_EQ(d.secondsUntilNextFrame(), kNever);
}

TEST_F(FrameDemandTest, TimersAreDueInRealSecondsAtTheTimeScale) {
  struct Case {
    TimeKind kind;
    float scale;
    double expected;
  };
  // A scaled 0.5 s takes 0.5 / 0.5 = 1 real second at half speed and never comes at scale 0. Real
  // timers stay at 0.5 whatever the scale.
  for (Case c : {Case{TimeKind::Scaled, 1, 0.5}, Case{TimeKind::Scaled, 0.5f, 1.0}, Case{TimeKind::Scaled, 0, kNever},
                 Case{TimeKind::Real, 0, 0.5}, Case{TimeKind::Real, 2, 0.5}}) {
    // Without this, the timer of an earlier case could be the sooner one and hide this case's
    // result.
    Timers::clear();
    Time::setTimeScale(c.scale);
    timers.push_back(Timers::after(0.5, [] {}, c.kind));
    EXPECT_DOUBLE_EQ(FrameDemand::framework(), c.expected) << "scale " << c.scale;
  }
}

TEST_F(FrameDemandTest, TheSoonestTimerCountsDownAndAnOverdueOneIsDueNow) {
  timers.push_back(Timers::interval(2, [] {}));
  timers.push_back(Timers::after(0.5, [] {}, TimeKind::Real));
  // Twelve frames are 0.2 s, which leaves 0.5 - 0.2 = 0.3 for the one-shot and 1.8 for the
  // interval; the smaller counts.
  frames(12);
  EXPECT_NEAR(FrameDemand::framework(), 0.3, 1e-9);
  Time::advance(0.4);  // past due without a frame to fire it
  EXPECT_EQ(FrameDemand::framework(), FrameDemand::kNow);
  timers.clear();
  EXPECT_EQ(FrameDemand::framework(), kNever);
}

TEST_F(FrameDemandTest, FrameCountingTimersAndPostedWorkNeedTheNextFrame) {
  // Such a timer has no deadline in seconds: it moves on only when frames run, so sleeping would
  // hold it up.
  timers.push_back(Timers::afterFrames(3, [] {}));
  EXPECT_EQ(FrameDemand::framework(), FrameDemand::kNow);
  Timers::clear();
  MainLoopQueue::post([] {});
  EXPECT_EQ(FrameDemand::framework(), FrameDemand::kNow);
  frames(1);
  EXPECT_EQ(FrameDemand::framework(), kNever);
}

TEST_F(FrameDemandTest, OnlyTweensThatMoveNeedFrames) {
  float v = 0;
  TweenPtr scaled = Tweens::to<float>(0, 1, 1, [&v](const float& x) { v = x; });
  EXPECT_EQ(FrameDemand::framework(), FrameDemand::kNow);
  scaled->pause();
  EXPECT_EQ(FrameDemand::framework(), kNever);
  scaled->play();
  Time::setTimeScale(0);
  EXPECT_EQ(FrameDemand::framework(), kNever) << "a scaled tween stands still with time";
  // The returned handle is not kept, and the tween runs on all the same, unlike a timer whose
  // subscription is dropped.
  Tweens::to<float>(0, 1, 1, [&v](const float& x) { v = x; })->setRealTime(true);
  EXPECT_EQ(FrameDemand::framework(), FrameDemand::kNow);
  Time::setTimeScale(1);
  // Both tweens last one second, and the scaled one has not moved yet, so 1.1 s sees both to their
  // end.
  seconds(1.1);
  EXPECT_EQ(FrameDemand::framework(), kNever) << "finished tweens ask for nothing";
}

// Performs the one wait that kind selects; seconds matters only for kinds 0 and 1.
Routine waitThen(int kind, double seconds) {
  if (kind == 0) co_await WaitSeconds{seconds};
  if (kind == 1) co_await WaitRealSeconds{seconds};
  if (kind == 2) co_await WaitFrames{2};
  if (kind == 3) co_await WaitEndOfFrame{};
  if (kind == 4) co_await WaitEndOfAnyFrame{};
}

TEST_F(FrameDemandTest, RoutinesWakeAtTheirWait) {
  struct Case {
    int kind;
    float scale;
    double expected;
  };
  // The 0.75 s wait becomes 0.75 / 0.5 = 1.5 real seconds at half speed. Waits for frames or for
  // the end of the frame need one now, whereas kind 4 asks for none.
  for (Case c : {Case{0, 1, 0.75}, Case{0, 0.5f, 1.5}, Case{0, 0, kNever}, Case{1, 0, 0.75}, Case{2, 1, 0},
                 Case{3, 1, 0}, Case{4, 1, kNever}}) {
    Routines::clear();
    Time::setTimeScale(c.scale);
    Routines::start(waitThen(c.kind, 0.75));
    EXPECT_DOUBLE_EQ(FrameDemand::framework(), c.expected) << "wait kind " << c.kind << " at scale " << c.scale;
  }
}

TEST_F(FrameDemandTest, AWaitForAnyFramesEndAsksForNoneYetResumesAtTheNextOne) {
  bool resumed = false;
  // The flag is a parameter, not a capture: captures live in the lambda object, which is gone
  // after this statement, while parameters are kept in the coroutine's own frame.
  Routines::start([](bool& done) -> Routine {
    co_await WaitEndOfAnyFrame{};
    done = true;
  }(resumed));
  EXPECT_EQ(FrameDemand::framework(), kNever);
  frames(1);
  EXPECT_TRUE(resumed);
  EXPECT_EQ(Routines::count(), 0u);
}

TEST_F(FrameDemandTest, SourcesAddTheirDeadlines) {
  timers.push_back(Timers::after(0.5, [] {}));
  FrameDemand d;
  double sound = kNever;
  // The source is asked again at each query, so changing sound below takes effect without adding
  // it anew.
  d.add([&sound] { return sound; });
  EXPECT_DOUBLE_EQ(d.secondsUntilNextFrame(), 0.5);
  sound = 0.2;
  EXPECT_DOUBLE_EQ(d.secondsUntilNextFrame(), 0.2);
  sound = -1;  // a late source is due now, not in the past
  EXPECT_EQ(d.secondsUntilNextFrame(), FrameDemand::kNow);
}

TEST_F(FrameDemandTest, TheLoopWaitsAfterAFollowUpFrameAndAtMostTheLongestWait) {
  FrameDemand d;
  double due = 0.25;
  d.add([&due] { return due; });
  // With 0.25 s due, the answers alternate between 0 and 0.25: each real wait is followed by a
  // frame that again owes a follow-up.
  EXPECT_EQ(d.waitAfterFrame(false), 0) << "the first idle frame gets a follow-up";
  EXPECT_DOUBLE_EQ(d.waitAfterFrame(false), 0.25);
  EXPECT_EQ(d.waitAfterFrame(false), 0) << "the frame after a wait gets its follow-up too";
  EXPECT_DOUBLE_EQ(d.waitAfterFrame(false), 0.25);

  EXPECT_EQ(d.waitAfterFrame(true), 0) << "input: the next frame at once";
  // Input starts the same sequence over: one follow-up, then the wait. With nothing due, that wait
  // is capped at kLongestWait instead of lasting forever.
  EXPECT_EQ(d.waitAfterFrame(false), 0);
  due = kNever;
  EXPECT_EQ(d.waitAfterFrame(false), FrameDemand::kLongestWait);
  // Something due at once counts as activity, so the idle frame after it owes a follow-up before
  // the loop may sleep.
  due = 0;
  EXPECT_EQ(d.waitAfterFrame(false), 0);
  due = kNever;
  EXPECT_EQ(d.waitAfterFrame(false), 0) << "something moved: follow-up again";
}

}  // namespace
}  // namespace gb::test
