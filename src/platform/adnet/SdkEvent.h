#pragma once
#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/device/Log.h"

namespace gb {

// A notification of an ad SDK, with handlers added and removed from any thread. emit calls the
// handlers present when it starts, without holding the lock, so a handler may remove itself or
// call back into the SDK. A handler that throws is logged and the others still run. The list is
// copied when it changes, not when it is told: a notification allocates nothing.
template <typename... Args>
class SdkEvent {
 public:
  using Handler = std::function<void(Args...)>;
  using Id = uint64_t;

  Id add(Handler handler) {
    std::lock_guard lock(mutex_);
    auto next = std::make_shared<List>(*handlers_);
    next->emplace_back(nextId_, std::move(handler));
    handlers_ = std::move(next);
    return nextId_++;
  }
  void remove(Id id) {  // an unknown id is ignored
    std::lock_guard lock(mutex_);
    if (std::none_of(handlers_->begin(), handlers_->end(), [id](auto& h) { return h.first == id; })) return;
    auto next = std::make_shared<List>(*handlers_);
    std::erase_if(*next, [id](auto& h) { return h.first == id; });
    handlers_ = std::move(next);
  }
  void clear() {
    std::lock_guard lock(mutex_);
    handlers_ = std::make_shared<const List>();
  }
  size_t size() const {
    std::lock_guard lock(mutex_);
    return handlers_->size();
  }

  void emit(const Args&... args) const {
    std::shared_ptr<const List> now;  // the list as it is now; a change meanwhile makes a new one
    {
      std::lock_guard lock(mutex_);
      now = handlers_;
    }
    for (auto& [id, handler] : *now) {
      try {
        handler(args...);
      } catch (const std::exception& e) {
        Log::error(std::string("ad notification handler failed: ") + e.what());
      }
    }
  }

 private:
  using List = std::vector<std::pair<Id, Handler>>;

  mutable std::mutex mutex_;
  std::shared_ptr<const List> handlers_ = std::make_shared<const List>();
  Id nextId_ = 1;
};

}  // namespace gb
