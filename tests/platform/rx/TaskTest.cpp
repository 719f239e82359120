#include "platform/rx/Task.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace gb {
namespace {

// Counts the captures alive, so that a task that loses or doubles what it holds shows.
struct Counted {
  explicit Counted(int* alive) : alive(alive) { ++*alive; }
  Counted(const Counted& o) : alive(o.alive) { ++*alive; }
  Counted(Counted&& o) noexcept : alive(o.alive) { ++*alive; }
  ~Counted() { --*alive; }
  int* alive;
};

template <size_t Bytes>
Task countingTask(int* alive, int* ran) {
  std::array<char, Bytes> padding{};
  return Task([c = Counted(alive), padding, ran] { *ran += 1 + padding[0]; });
}

// Small captures live in the task and larger ones on the heap; either way moves, a vector that
// grows, and the end of the task keep exactly one capture alive until the task goes.
TEST(TaskTest, CapturesOfAnySizeRunOnceAndAreDestroyedOnce) {
  for (bool large : {false, true}) {
    SCOPED_TRACE(large ? "on the heap" : "inline");
    int alive = 0, ran = 0;
    {
      std::vector<Task> tasks;
      for (int i = 0; i < 5; ++i) tasks.push_back(large ? countingTask<Task::kInline>(&alive, &ran) : countingTask<8>(&alive, &ran));
      EXPECT_EQ(alive, 5);
      Task moved = std::move(tasks[0]);
      EXPECT_FALSE(tasks[0]);
      tasks[0]();  // an empty task does nothing
      moved();
      tasks[1] = std::move(moved);  // the capture it held goes
      EXPECT_EQ(alive, 4);
      for (auto& t : tasks) t();
      EXPECT_EQ(ran, 5);
    }
    EXPECT_EQ(alive, 0);
  }
}

// What a move can throw from (a copy of a const string) is kept on the heap, whose move is a
// pointer's: a task's move never throws.
TEST(TaskTest, AnOwnedPointerAndAConstCaptureWork) {
  auto owned = std::make_unique<int>(7);
  const std::vector<int> list{1, 2, 3};
  int sum = 0;
  Task a([p = std::move(owned), &sum] { sum += *p; });
  Task b([list, &sum] { sum += int(list.size()); });
  Task c = std::move(b);
  a();
  c();
  EXPECT_EQ(sum, 10);
}

}  // namespace
}  // namespace gb
