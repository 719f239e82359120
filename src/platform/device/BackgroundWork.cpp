/*
 * Runs posted work in order on a single thread, which starts with the first run() and ends in
 * stop(). Each task's state is shared between its handle and the queue, and one mutex guards the
 * queue, the settings and the results. The worker holds that mutex only to take a task and to
 * record its outcome, never during the work itself.
 */
#include "platform/device/BackgroundWork.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/Error.h"
#include "platform/device/Clock.h"

namespace gb {

struct BackgroundWork::Task::State {
  std::function<void()> work;
  double due = 0;  // real-time clock, for the virtual clock
  bool done = false;
  std::exception_ptr error;
};

namespace {

struct Worker {
  std::mutex mutex;
  std::condition_variable wake;  // the thread waits for work, main loop lookers for a result
  std::deque<std::shared_ptr<BackgroundWork::Task::State>> queue;
  bool stopping = false;
  bool isVirtual = true;
  double delay = BackgroundWork::kVirtualDelay;
  void (*threadEnd)() = nullptr;
  std::thread thread;

  void loop() {
    run();
    if (threadEnd) threadEnd();
  }

  void run() {
    for (;;) {
      std::shared_ptr<BackgroundWork::Task::State> task;
      {
        std::unique_lock lock(mutex);
        wake.wait(lock, [this] { return stopping || !queue.empty(); });
        // Waking with an empty queue means that stop() was called.
        if (queue.empty()) return;
        task = queue.front();
        queue.pop_front();
      }
      std::exception_ptr error;
      try {
        task->work();
      } catch (...) {
        error = std::current_exception();
      }
      {
        std::lock_guard lock(mutex);
        // This happens under the lock, so the destructor of a captured object must not call
        // BackgroundWork.
        task->work = nullptr;  // what it held goes now, on this thread
        task->error = error;
        task->done = true;
      }
      wake.notify_all();
    }
  }

  // Tasks not yet started are marked done with an error, so a ready() that waits for one returns.
  // The lock is released before the join because the thread needs it to finish its current task.
  void stop() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
      for (auto& task : queue) {
        task->work = nullptr;
        task->error = std::make_exception_ptr(Error("the work was dropped before it started"));
        task->done = true;
      }
      queue.clear();
    }
    wake.notify_all();
    if (thread.joinable()) thread.join();
    stopping = false;
  }

  ~Worker() { stop(); }
};

Worker& worker() {
  static Worker w;
  return w;
}

}  // namespace

BackgroundWork::Task BackgroundWork::run(std::function<void()> work) {
  Worker& w = worker();
  Task t;
  t.state_ = std::make_shared<Task::State>();
  t.state_->work = std::move(work);
  {
    std::lock_guard lock(w.mutex);
    t.state_->due = Time::realTime() + w.delay;
    // Also true after stop() has joined the old thread, so work can be posted again.
    if (!w.thread.joinable()) w.thread = std::thread([&w] { w.loop(); });
    w.queue.push_back(t.state_);
  }
  w.wake.notify_all();
  return t;
}

bool BackgroundWork::Task::ready() const {
  Worker& w = worker();
  std::unique_lock lock(w.mutex);
  if (!w.isVirtual) return state_->done;
  // Posted at 2.0 with a delay of 0.25, a task is not ready at 2.2 even if its work is done; from
  // 2.25 on the look waits for it. The frame that sees the result thus does not depend on the
  // thread's speed.
  if (Time::realTime() < state_->due) return false;
  w.wake.wait(lock, [this] { return state_->done; });
  return true;
}

// Does not wait: a task still running has no error yet and would seem to have succeeded.
void BackgroundWork::Task::get() const {
  std::lock_guard lock(worker().mutex);
  if (state_->error) std::rethrow_exception(state_->error);
}

void BackgroundWork::setVirtual(bool on, double delay) {
  std::lock_guard lock(worker().mutex);
  worker().isVirtual = on;
  worker().delay = delay;
}

void BackgroundWork::setThreadEnd(void (*fn)()) {
  std::lock_guard lock(worker().mutex);
  worker().threadEnd = fn;
}

void BackgroundWork::reset() { worker().stop(); }

}  // namespace gb
