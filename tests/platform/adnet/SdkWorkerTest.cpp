/*
 * Checks the thread that runs the ad code's posted tasks, under both timings. With virtual time,
 * tasks wait until the test calls advanceTo, which returns once the due ones have run; with the
 * wall clock the worker wakes by itself. The fixture's tests can therefore read their results
 * without a lock after at().
 */
#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Error.h"
#include "platform/adnet/SdkWorker.h"
#include "platform/device/Log.h"

namespace gb {
namespace {

class SdkWorkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::clear();
    Log::setEcho(false);
  }
  void TearDown() override { Log::setEcho(true); }

  // The clock is set first because a task that posts another with a delay counts from the clock's
  // time.
  void at(double t) {
    clock.set(t);
    worker.advanceTo(t);
  }

  ManualSdkClock clock;
  std::vector<std::string> ran;  // written on the worker, read after advanceTo returns
  std::thread::id ranOn;
  SdkWorker worker{clock, SdkTiming::Virtual};  // last: it stops before what its tasks use
};

// Tasks run by due time, not by the order of posting. The follow-up delayed by 0.5 is posted when
// the clock reads 1, so it is due at 1.5: absent at 1.49, and ahead of the task due at 2 when time
// jumps there.
TEST_F(SdkWorkerTest, VirtualTimeRunsWhatIsDueInTimeOrderOnTheWorker) {
  worker.postAfter(2.0, [this] { ran.push_back("b at 2"); });
  worker.postAfter(0.5, [this] {
    ran.push_back("a at 0.5");
    ranOn = std::this_thread::get_id();
    worker.post([this] { ran.push_back("a's follow-up"); });               // due now: this round
    worker.postAfter(0.5, [this] { ran.push_back("half a second on"); });  // from the clock's 1
  });
  worker.post([this] { ran.push_back("now"); });
  EXPECT_TRUE(ran.empty());  // nothing runs until the main loop lets it
  at(1.0);
  EXPECT_EQ(ran, (std::vector<std::string>{"now", "a at 0.5", "a's follow-up"}));
  EXPECT_NE(ranOn, std::this_thread::get_id());
  at(1.49);
  EXPECT_EQ(ran.size(), 3u);
  at(2.0);
  EXPECT_EQ(ran,
            (std::vector<std::string>{"now", "a at 0.5", "a's follow-up", "half a second on", "b at 2"}));
}

// The second task proves two things: the worker survives an exception, and advanceTo throws when
// called on the worker's own thread.
TEST_F(SdkWorkerTest, ATaskThatThrowsIsLoggedAndTheNextStillRuns) {
  worker.post([] { throw Error("load exploded"); });
  worker.post([this] {
    try {
      worker.advanceTo(10);  // the worker cannot wait for itself
    } catch (const Error&) {
      ran.push_back("refused");
    }
  });
  at(0);
  EXPECT_EQ(ran, std::vector<std::string>{"refused"});
  EXPECT_TRUE(Log::contains("load exploded"));
}

TEST_F(SdkWorkerTest, StopDropsPendingAndLaterTasks) {
  worker.postAfter(1, [this] { ran.push_back("pending"); });
  worker.stop();
  worker.post([this] { ran.push_back("later"); });
  // Time passes the pending task's due time of 1, so an empty list means it was dropped, not
  // delayed.
  at(5);  // returns at once
  EXPECT_TRUE(ran.empty());
}

TEST(SdkWorkerWallClockTest, TheWorkerRunsDueTasksByItself) {
  SteadySdkClock clock;
  SdkWorker worker(clock, SdkTiming::WallClock);
  // Carries the thread's id from the worker to the test, which has no advanceTo to wait on here.
  std::promise<std::thread::id> done;
  worker.postAfter(0.01, [&] { done.set_value(std::this_thread::get_id()); });
  auto ran = done.get_future();
  // The 10 seconds are only an upper limit for a slow machine; the wait ends as soon as the task
  // has run.
  ASSERT_EQ(ran.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_NE(ran.get(), std::this_thread::get_id());
}

}  // namespace
}  // namespace gb
