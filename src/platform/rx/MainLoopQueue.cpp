#include "platform/rx/MainLoopQueue.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/device/Log.h"

namespace gb {
namespace {
std::mutex gMutex;
std::vector<Task> gWork;
// The storage of the last batch run, empty, handed back to gWork at the next drain.
std::vector<Task> gSpare;
std::atomic<void (*)()> gWake{nullptr};
}  // namespace

void MainLoopQueue::post(Task work) {
  {
    std::lock_guard lock(gMutex);
    gWork.push_back(std::move(work));
  }
  if (auto wake = gWake.load()) wake();
}

void MainLoopQueue::setWakeup(void (*wake)()) { gWake.store(wake); }

void MainLoopQueue::drain() {
  std::vector<Task> batch;
  {
    std::lock_guard lock(gMutex);
    if (gWork.empty()) return;
    batch.swap(gWork);
    gWork.swap(gSpare);
    // Both storages grow to the most posted between two drains, and then no post allocates.
    if (gWork.capacity() < batch.capacity()) gWork.reserve(batch.capacity());
  }
  for (auto& work : batch) {
    try {
      work();
    } catch (const std::exception& e) {
      Log::error(std::string("main-loop task failed: ") + e.what());
    }
  }
  batch.clear();
  std::lock_guard lock(gMutex);
  if (batch.capacity() > gSpare.capacity()) gSpare.swap(batch);
}

void MainLoopQueue::clear() {
  std::vector<Task> dropped;  // destroyed outside the lock: a task may own things that post
  {
    std::lock_guard lock(gMutex);
    dropped.swap(gWork);
    gWork.swap(gSpare);
  }
  dropped.clear();
  std::lock_guard lock(gMutex);
  if (dropped.capacity() > gSpare.capacity()) gSpare.swap(dropped);
}

size_t MainLoopQueue::pending() {
  std::lock_guard lock(gMutex);
  return gWork.size();
}

}  // namespace gb
