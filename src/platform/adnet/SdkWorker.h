#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/adnet/SdkClock.h"
#include "platform/rx/Task.h"

namespace gb {

enum class SdkTiming {
  WallClock,  // the worker waits on the clock by itself
  Virtual,    // the worker runs only what advanceTo lets it: deterministic headless runs and tests
};

// An ad SDK's own thread with a queue of tasks due at times of the SDK's clock. Tasks run one at
// a time on that thread, in order of their due time (then of posting). In Virtual timing,
// advanceTo(t) has the worker run every task due by t, the ones those tasks post included, and
// returns when they are done: the work happens on the worker yet the run stays deterministic.
// A task that throws is logged. post and advanceTo are safe from any thread. The queue keeps its
// storage, so posting small work (see Task) allocates nothing once it has been used.
class SdkWorker {
 public:
  SdkWorker(const SdkClock& clock, SdkTiming timing);
  ~SdkWorker();  // stop()
  SdkWorker(const SdkWorker&) = delete;
  SdkWorker& operator=(const SdkWorker&) = delete;

  void post(Task task);                       // due now
  void postAfter(double seconds, Task task);  // due at clock.now() + seconds

  // Virtual timing: runs what is due by `t` and waits for it; no effect in WallClock timing.
  // Throws gb::Error when called from the worker itself.
  void advanceTo(double t);

  // Ends the thread after the task it is running; pending and later tasks are dropped.
  void stop();

  bool onWorkerThread() const { return std::this_thread::get_id() == thread_.get_id(); }
  const SdkClock& clock() const { return clock_; }
  SdkTiming timing() const { return timing_; }

 private:
  struct Due {
    double due;
    uint64_t order;
    Task work;
  };

  void run();
  void runFirst(std::unique_lock<std::mutex>& lock);

  const SdkClock& clock_;
  const SdkTiming timing_;
  std::mutex mutex_;
  std::condition_variable wake_;  // the worker waits on it, advanceTo callers too
  std::vector<Due> tasks_;        // a heap, earliest first
  uint64_t nextOrder_ = 0;
  double target_ = 0;       // Virtual: tasks due by this may run
  uint64_t requested_ = 0;  // Virtual: advanceTo rounds asked for
  uint64_t completed_ = 0;  // Virtual: rounds the worker finished
  bool stopping_ = false;
  std::thread thread_;  // last: it starts once everything above is ready
};

}  // namespace gb
