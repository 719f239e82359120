/*
 * Checks timers, coroutine routines and the end-of-frame stream against a simulated clock that the
 * fixture moves on frame by frame. A frame lasts a sixtieth of a second, so the tests can expect
 * exact frame numbers. Scaled waits follow the time scale and stand still at zero, while real ones
 * ignore it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "helpers/SceneFixture.h"
#include "platform/rx/Routine.h"
#include "platform/rx/Timers.h"

namespace gb {
namespace {

class TimersTest : public test::SceneFixture {};

// Times at which a timer fired, rounded to frames, for a given time scale.
struct ScaleCase {
  float scale;
  double expectFirstAt;  // real seconds until a 1-second scaled one-shot fires; < 0: never within 3 s
};

TEST_F(TimersTest, OneShotFollowsTheTimeScale) {
  for (ScaleCase c : {ScaleCase{1, 1.0}, ScaleCase{0.5, 2.0}, ScaleCase{0, -1}}) {
    SCOPED_TRACE(c.scale);
    // firedAt is an absolute time, so the clock must start from zero again for each scale.
    resetFrameworkServices();
    Time::setTimeScale(c.scale);
    double firedAt = -1;
    auto sub = Timers::after(1.0, [&] { firedAt = Time::realTime(); });
    seconds(3);
    if (c.expectFirstAt < 0) EXPECT_LT(firedAt, 0);
    else EXPECT_NEAR(firedAt, c.expectFirstAt, 1e-6);
  }
}

TEST_F(TimersTest, RealTimeTimerIgnoresAFrozenScale) {
  Time::setTimeScale(0);
  bool fired = false;
  auto sub = Timers::after(2.0, [&] { fired = true; }, TimeKind::Real);
  // Two seconds are 120 frames. This stops one frame short, and the single frame below reaches the
  // deadline.
  seconds(1.99);
  EXPECT_FALSE(fired);
  frames(1);
  EXPECT_TRUE(fired);
}

TEST_F(TimersTest, IntervalFirstTicksAfterOnePeriodAndTwentiethsLineUpWithFrames) {
  std::vector<uint64_t> ticks;
  auto sub = Timers::interval(0.05, [&] { ticks.push_back(Time::frameCount()); });
  frames(12);
  // 0.05 s is exactly three frames. A rounding error in the summed frame times must not push a
  // tick to the frame after.
  EXPECT_EQ(ticks, (std::vector<uint64_t>{3, 6, 9, 12}));
  sub.dispose();
  frames(6);
  EXPECT_EQ(ticks.size(), 4u);
}

TEST_F(TimersTest, TickSeriesFiresAtOnceThenEveryPeriodForItsCount) {
  std::vector<double> at;
  auto sub = Timers::tickSeries(0.3, 4, [&] { at.push_back(Time::time()); });
  // The first tick comes inside the call, before any frame has run. The others follow at 0.3, 0.6
  // and 0.9 s, and then the series removes itself.
  ASSERT_EQ(at.size(), 1u);
  EXPECT_EQ(at[0], 0);
  seconds(2);
  ASSERT_EQ(at.size(), 4u);
  EXPECT_NEAR(at[3], 0.9, 1e-9);
  EXPECT_EQ(Timers::count(), 0u);
}

TEST_F(TimersTest, FrameTimerFiresAfterItsFramesWereDrawn) {
  // Made during frame 1: frames 1 and 2 are drawn (and read back) before it fires in frame 3.
  uint64_t firedIn = 0;
  Subscription sub;
  loop->onInput = [&] {
    // The count still reads 0 while frame 1 takes its input, so this makes the timer once and not
    // again in later frames.
    if (Time::frameCount() == 0) sub = Timers::afterFrames(2, [&] { firedIn = Time::frameCount(); });
  };
  frames(2);
  EXPECT_EQ(firedIn, 0u);
  frames(1);
  EXPECT_EQ(firedIn, 3u);
}

TEST_F(TimersTest, HandlerMayCancelItselfAndStartAnother) {
  int first = 0, second = 0;
  Subscription a, b;
  // The interval ticks at 0.1 s and stops itself, and the one-shot made there fires at about 0.2
  // s. Without the dispose, the second would hold many more ticks.
  a = Timers::interval(0.1, [&] {
    ++first;
    a.dispose();
    b = Timers::after(0.1, [&] { ++second; });
  });
  seconds(1);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
}

// The routine keeps only a reference to the log across its waits, so the log must outlive it.
Routine waitsInSteps(std::vector<std::string>& log) {
  log.push_back("start");
  co_await WaitEndOfFrame{};
  log.push_back("end-of-frame " + std::to_string(Time::frameCount()));
  co_await WaitFrames{2};
  log.push_back("frames " + std::to_string(Time::frameCount()));
  co_await WaitSeconds{0.5};
  log.push_back("seconds " + std::to_string(Time::frameCount()));
  co_await WaitRealSeconds{0.5};
  log.push_back("real " + std::to_string(Time::frameCount()));
}

TEST_F(TimersTest, FrameRoutineRunsAtOnceThenResumesAtEachWait) {
  std::vector<std::string> log;
  Routines::start(waitsInSteps(log));
  EXPECT_EQ(log, (std::vector<std::string>{"start"}));
  frames(1);
  EXPECT_EQ(log.back(), "end-of-frame 1");
  frames(2);
  EXPECT_EQ(log.back(), "frames 3");
  // From frame 3, half a scaled second at half speed takes one real second, or 60 frames, hence
  // 63. The real wait of 0.5 s then takes 30 more, even at scale zero, hence 93.
  Time::setTimeScale(0.5);
  seconds(1);
  EXPECT_EQ(log.back(), "seconds 63");
  Time::setTimeScale(0);
  seconds(0.5);
  EXPECT_EQ(log.back(), "real 93");
  EXPECT_EQ(Routines::count(), 0u);
}

// Throws only after its first wait, so the error comes up while a frame resumes the routine, not
// inside Routines::start.
Routine failsHalfway(int& steps) {
  ++steps;
  co_await WaitEndOfFrame{};
  throw Error("routine broke");
}

TEST_F(TimersTest, FailingRoutineEndsWithALogLineAndOwnerlessRoutinesEndWithTheirOwner) {
  int steps = 0;
  Routines::start(failsHalfway(steps));
  frames(1);
  EXPECT_EQ(steps, 1);
  EXPECT_TRUE(Log::contains("routine broke"));

  std::vector<std::string> log;
  Node* owner = scene->createNode("owner");
  Routines::start(waitsInSteps(log), owner);
  scene->destroy(owner);
  frames(5);
  // The routine gets through its first wait in frame 2, as frame 1 went to the failing one above.
  // Its owner then goes, so the two-frame wait never resumes although five frames run.
  EXPECT_EQ(log, (std::vector<std::string>{"start", "end-of-frame 2"}));  // the end of frame precedes destruction
  EXPECT_EQ(Routines::count(), 0u);
}

TEST_F(TimersTest, EndOfFrameStreamFiresAfterDrawing) {
  std::vector<std::string> order;
  loop->onDraw = [&] { order.push_back("draw"); };
  auto sub = FrameEvents::endOfFrame().subscribe([&](Unit) { order.push_back("end"); });
  frames(2);
  EXPECT_EQ(order, (std::vector<std::string>{"draw", "end", "draw", "end"}));
}

}  // namespace
}  // namespace gb
