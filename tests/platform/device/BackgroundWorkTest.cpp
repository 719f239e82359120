#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "helpers/SceneFixture.h"
#include "platform/Error.h"
#include "platform/device/BackgroundWork.h"

namespace gb {
namespace {

class BackgroundWorkTest : public test::SceneFixture {
 protected:
  void TearDown() override {
    SceneFixture::TearDown();
    BackgroundWork::setVirtual(true);
  }
};

// On the virtual clock a task is ready exactly when its delay has passed, however quick or slow
// the work: the same frame in every run. The work itself runs on another thread.
TEST_F(BackgroundWorkTest, OnTheVirtualClockATaskIsReadyWhenItsDelayHasPassed) {
  std::vector<int> readyAt;
  for (double workSeconds : {0.0, 0.05}) {
    SCOPED_TRACE(workSeconds);
    BackgroundWork::setVirtual(true, 0.1);
    std::thread::id ranOn;
    BackgroundWork::Task task = BackgroundWork::run([&ranOn, workSeconds] {
      std::this_thread::sleep_for(std::chrono::duration<double>(workSeconds));
      ranOn = std::this_thread::get_id();
    });
    int frame = 0;
    while (!task.ready()) {
      frames(1);
      ++frame;
    }
    readyAt.push_back(frame);
    EXPECT_GE(frame, 6);  // 0.1 s at 60 frames a second
    EXPECT_LE(frame, 7);
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_NO_THROW(task.get());
  }
  EXPECT_EQ(readyAt[0], readyAt[1]);
}

TEST_F(BackgroundWorkTest, WhatTheWorkThrowsComesBackAndWorkNotStartedEndsWithAnError) {
  BackgroundWork::setVirtual(true, 0);
  BackgroundWork::Task failing = BackgroundWork::run([] { throw Error("disk full"); });
  ASSERT_TRUE(failing.ready());
  EXPECT_THROW(failing.get(), Error);

  std::atomic<bool> started{false}, release{false};
  BackgroundWork::Task busy = BackgroundWork::run([&started, &release] {
    started = true;
    while (!release) std::this_thread::yield();
  });
  BackgroundWork::Task queued = BackgroundWork::run([] {});
  while (!started) std::this_thread::yield();
  std::thread releaser([&release] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    release = true;
  });
  BackgroundWork::reset();  // waits for the busy one; the queued one is dropped
  releaser.join();
  ASSERT_TRUE(busy.ready());
  EXPECT_NO_THROW(busy.get());
  ASSERT_TRUE(queued.ready());
  EXPECT_THROW(queued.get(), Error);
}

}  // namespace
}  // namespace gb
