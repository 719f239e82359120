#include "platform/rx/MainLoopQueue.h"

#include <atomic>
#include <exception>
#include <string>

#include "platform/device/Log.h"

namespace gb {
namespace {
std::mutex gMutex;
std::vector<std::function<void()>> gWork;
std::atomic<void (*)()> gWake{nullptr};
}  // namespace

void MainLoopQueue::post(std::function<void()> work) {
  {
    std::lock_guard lock(gMutex);
    gWork.push_back(std::move(work));
  }
  if (auto wake = gWake.load()) wake();
}

void MainLoopQueue::setWakeup(void (*wake)()) { gWake.store(wake); }

void MainLoopQueue::drain() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(gMutex);
    batch.swap(gWork);
  }
  for (auto& work : batch) {
    try {
      work();
    } catch (const std::exception& e) {
      Log::error(std::string("main-loop task failed: ") + e.what());
    }
  }
}

void MainLoopQueue::clear() {
  std::lock_guard lock(gMutex);
  gWork.clear();
}

size_t MainLoopQueue::pending() {
  std::lock_guard lock(gMutex);
  return gWork.size();
}

}  // namespace gb
