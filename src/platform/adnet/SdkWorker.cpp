/*
 * Runs posted tasks one at a time on a single thread, from a heap guarded by mutex_. In WallClock
 * timing the thread sleeps until the first task is due; in Virtual timing it waits for advanceTo
 * to raise target_ and request a round, then reports that round completed. One condition variable
 * serves both directions, hence notify_all.
 */
#include "platform/adnet/SdkWorker.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <string>

#include "platform/Error.h"
#include "platform/device/Log.h"

namespace gb {
namespace {

// The standard heap keeps its largest element in front, so ordering by "later" puts the earliest
// there. Of two tasks due at 3.0, the one posted first runs first.
bool later(const auto& a, const auto& b) { return a.due > b.due || (a.due == b.due && a.order > b.order); }

}  // namespace

SdkWorker::SdkWorker(const SdkClock& clock, SdkTiming timing)
    : clock_(clock), timing_(timing), target_(clock.now()), thread_([this] { run(); }) {}

SdkWorker::~SdkWorker() { stop(); }

void SdkWorker::post(Task task) { postAfter(0, std::move(task)); }

void SdkWorker::postAfter(double seconds, Task task) {
  double due = clock_.now() + std::max(0.0, seconds);
  std::lock_guard lock(mutex_);
  if (stopping_) return;
  tasks_.push_back({due, nextOrder_++, std::move(task)});
  std::push_heap(tasks_.begin(), tasks_.end(), [](auto& a, auto& b) { return later(a, b); });
  wake_.notify_all();
}

void SdkWorker::advanceTo(double t) {
  if (timing_ != SdkTiming::Virtual) return;
  if (onWorkerThread()) throw Error("an ad SDK's worker cannot wait for itself");
  std::unique_lock lock(mutex_);
  if (stopping_) return;
  target_ = std::max(target_, t);
  // An idle worker with nothing due by then would only hand the round back: skip the two
  // thread switches, which every headless frame pays otherwise.
  if (completed_ == requested_ && (tasks_.empty() || tasks_.front().due > target_)) return;
  uint64_t round = ++requested_;
  wake_.notify_all();
  // Waits for this caller's own round, or for a stop, which would otherwise leave it waiting
  // forever.
  wake_.wait(lock, [&] { return completed_ >= round || stopping_; });
}

void SdkWorker::stop() {
  std::vector<Due> dropped;  // destroyed outside the lock: a task may own things that post
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    dropped.swap(tasks_);
  }
  wake_.notify_all();
  // A thread cannot join itself, so a stop from within a task only sets the flag and drops the
  // queue.
  if (thread_.joinable() && !onWorkerThread()) thread_.join();
}

void SdkWorker::runFirst(std::unique_lock<std::mutex>& lock) {
  std::pop_heap(tasks_.begin(), tasks_.end(), [](auto& a, auto& b) { return later(a, b); });
  // Taken off the heap before it runs, and run unlocked, because the task may itself post and so
  // change tasks_.
  Due task = std::move(tasks_.back());
  tasks_.pop_back();
  lock.unlock();
  try {
    task.work();
  } catch (const std::exception& e) {
    Log::error(std::string("ad SDK task failed: ") + e.what());
  } catch (...) {
    Log::error("ad SDK task failed with an unknown error");
  }
  lock.lock();
}

void SdkWorker::run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (timing_ == SdkTiming::WallClock) {
      if (tasks_.empty()) {
        wake_.wait(lock);
        continue;
      }
      double wait = tasks_.front().due - clock_.now();
      // After any wake the loop looks at the front again, as an earlier task may have been posted
      // meanwhile.
      if (wait > 0)
        wake_.wait_for(lock, std::chrono::duration<double>(wait));
      else
        runFirst(lock);
      continue;
    }
    if (completed_ == requested_) {
      wake_.wait(lock);
      continue;
    }
    // Read before the tasks run, since the lock is released during each one. If round 3 is running
    // and another caller requests round 4, completed_ becomes 3 and the loop makes another pass.
    uint64_t round = requested_;
    while (!stopping_ && !tasks_.empty() && tasks_.front().due <= target_) runFirst(lock);
    completed_ = round;
    wake_.notify_all();
  }
}

}  // namespace gb
