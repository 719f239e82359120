#pragma once
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/device/Log.h"

namespace gb {

// A notification of an ad SDK, with handlers added and removed from any thread. emit calls the
// handlers present when it starts, without holding the lock, so a handler may remove itself or
// call back into the SDK. A handler that throws is logged and the others still run.
template <typename... Args>
class SdkEvent {
 public:
  using Handler = std::function<void(Args...)>;
  using Id = uint64_t;

  Id add(Handler handler) {
    std::lock_guard lock(mutex_);
    handlers_.emplace_back(nextId_, std::move(handler));
    return nextId_++;
  }
  void remove(Id id) {  // an unknown id is ignored
    std::lock_guard lock(mutex_);
    std::erase_if(handlers_, [id](auto& h) { return h.first == id; });
  }
  void clear() {
    std::lock_guard lock(mutex_);
    handlers_.clear();
  }
  size_t size() const {
    std::lock_guard lock(mutex_);
    return handlers_.size();
  }

  void emit(const Args&... args) const {
    std::vector<std::pair<Id, Handler>> now;
    {
      std::lock_guard lock(mutex_);
      now = handlers_;
    }
    for (auto& [id, handler] : now) {
      try {
        handler(args...);
      } catch (const std::exception& e) {
        Log::error(std::string("ad notification handler failed: ") + e.what());
      }
    }
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<Id, Handler>> handlers_;
  Id nextId_ = 1;
};

}  // namespace gb
