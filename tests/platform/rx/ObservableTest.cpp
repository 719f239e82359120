/*
 * Checks who receives a value, and when, from observable values and subjects. Delivery happens
 * inside set or emit, except for main-loop subscriptions, whose handlers wait in MainLoopQueue
 * until it is drained. Several tests change the subscriptions or the value from inside a running
 * handler, where a list being walked could easily go wrong.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/rx/ObservableValue.h"
#include "platform/rx/Subject.h"

namespace gb {
namespace {

TEST(ObservableValue, NotifiesOnChangeAndForcedSetAndGivesNewSubscribersTheValue) {
  IntValue v(3);
  std::vector<int> seen;
  auto sub = v.subscribe([&](int x) { seen.push_back(x); });
  v.set(3);       // same value: nothing
  v.set(4);       // different: notified
  v.setForce(4);  // forced: notified anyway
  EXPECT_EQ(seen, (std::vector<int>{3, 4, 4}));
  sub.dispose();
  v.set(5);
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_EQ(v.value(), 5);
}

TEST(ObservableValue, HandlerChangingTheValueSeesEachStepOnce) {
  BoolValue camera(false), light(true);
  std::vector<bool> cams;
  // The two handlers keep camera and light from both being on. camera.set(true) turns light off,
  // whose handler then sets camera to the true it already has; that equal set notifies nobody,
  // which ends the chain.
  auto a = camera.subscribe([&](bool c) {
    cams.push_back(c);
    light.set(light.value() && !c);
  });
  auto b = light.subscribe([&](bool l) { camera.set(camera.value() && !l); });
  camera.set(true);
  EXPECT_FALSE(light.value());
  light.set(true);
  EXPECT_FALSE(camera.value());
  EXPECT_EQ(cams, (std::vector<bool>{false, true, false}));
}

TEST(Subject, SubscribeAndDisposeFromInsideHandlersAreSafe) {
  Subject<int> s;
  std::vector<int> seen;
  Subscription late, self;
  self = s.subscribe([&](int x) {
    seen.push_back(x);
    // The next statement still uses the captures, so a handler must stay alive until it returns
    // even after its subscription is gone.
    self.dispose();  // disposing oneself mid-emit
    late = s.subscribe([&](int y) { seen.push_back(100 + y); });
  });
  auto other = s.subscribe([&](int x) { seen.push_back(10 + x); });
  s.emit(1);  // the late subscriber waits for the next emit
  s.emit(2);
  // The first emit gives 1 and 11. By the second the first handler is gone, leaving 12 from the
  // other and 102 from the late one.
  EXPECT_EQ(seen, (std::vector<int>{1, 11, 12, 102}));
}

TEST(Subject, FirstOnlyDeliversOneValue) {
  Subject<int> s;
  std::vector<int> seen;
  auto sub = s.subscribeFirst([&](int x) { seen.push_back(x); });
  s.emit(7);
  s.emit(8);
  EXPECT_EQ(seen, (std::vector<int>{7}));
  // The subscription ended by itself after its one value, although sub is still held.
  EXPECT_EQ(s.subscriberCount(), 0u);
}

TEST(Subject, MainLoopHandOverRunsLaterAndRespectsDisposal) {
  // The queue is shared by the whole process, so work left by an earlier test would run in the
  // drain below.
  MainLoopQueue::clear();
  Subject<int> s;
  std::vector<int> seen;
  auto sub = s.subscribeOnMainLoop([&](int x) { seen.push_back(x); });
  s.emit(1);
  EXPECT_TRUE(seen.empty());
  MainLoopQueue::drain();
  EXPECT_EQ(seen, (std::vector<int>{1}));
  s.emit(2);
  sub.dispose();  // disposed before the hand-over ran: dropped
  MainLoopQueue::drain();
  EXPECT_EQ(seen, (std::vector<int>{1}));
}

TEST(SubscriptionBag, ClearDisposesAllAndStaysUsable) {
  Subject<int> s;
  int count = 0;
  SubscriptionBag bag;
  bag.add(s.subscribe([&](int) { ++count; }));
  bag.add(s.subscribe([&](int) {
    ++count;
    bag.clear();  // clearing the bag from inside one of its handlers
  }));
  s.emit(0);
  // Both handlers ran in the first emit, making 2, and the clear inside the second stopped them
  // both for the next.
  EXPECT_EQ(count, 2);
  s.emit(0);
  EXPECT_EQ(count, 2);
  bag.add(s.subscribe([&](int) { ++count; }));
  s.emit(0);
  EXPECT_EQ(count, 3);
}

TEST(Subscription, OutlivingItsSourceIsHarmless) {
  Subscription sub;
  {
    Subject<int> s;
    sub = s.subscribe([](int) {});
  }
  // The subject is already destroyed here, so disposing must not reach into it.
  sub.dispose();
  EXPECT_FALSE(sub.active());
}

}  // namespace
}  // namespace gb
