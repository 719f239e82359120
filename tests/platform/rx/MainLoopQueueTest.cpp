#include "platform/rx/MainLoopQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "helpers/SceneFixture.h"

namespace gb::test {
namespace {

std::atomic<int> gWakes{0};
void countWake() { ++gWakes; }

class MainLoopQueueTest : public SceneFixture {
 protected:
  void TearDown() override {
    MainLoopQueue::setWakeup(nullptr);
    SceneFixture::TearDown();
  }
};

// A loop that waits for input must hear of work posted from another thread, or that work
// would wait for the next input.
TEST_F(MainLoopQueueTest, PostingFromAnyThreadWakesTheWaitingLoop) {
  gWakes = 0;
  MainLoopQueue::setWakeup(&countWake);
  int ran = 0;
  std::thread worker([&ran] { MainLoopQueue::post([&ran] { ++ran; }); });
  worker.join();
  EXPECT_EQ(gWakes, 1);
  EXPECT_EQ(ran, 0) << "the work itself waits for the main loop";
  frames(1);
  EXPECT_EQ(ran, 1);

  MainLoopQueue::setWakeup(nullptr);
  MainLoopQueue::post([] {});
  EXPECT_EQ(gWakes, 1);
}

}  // namespace
}  // namespace gb::test
