#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/rx/MainLoopQueue.h"
#include "platform/rx/Subscription.h"

namespace gb {

namespace detail {
void logHandlerError(const char* where, const std::exception& e);

// Observer list that tolerates subscribe and dispose from inside a handler: handlers added
// during an emit wait for the next one, disposed ones are skipped and swept after the outermost
// emit. Emitting allocates nothing.
template <class T>
class ObserverList : public SubscriptionSource {
 public:
  uint64_t add(std::function<void(const T&)> fn) {
    uint64_t id = ++lastId_;
    slots_.push_back({id, std::move(fn)});
    return id;
  }
  void unsubscribe(uint64_t id) override {
    for (auto& s : slots_)
      if (s.id == id) {
        s.id = 0;
        dirty_ = true;
      }
    if (depth_ == 0) sweep();
  }
  void emit(const T& v) {
    size_t n = slots_.size();
    ++depth_;
    for (size_t i = 0; i < n; ++i) {
      if (slots_[i].id == 0) continue;
      try {
        slots_[i].fn(v);  // a deque keeps this element in place while the handler subscribes
      } catch (const std::exception& e) {
        logHandlerError("event handler", e);
      }
    }
    if (--depth_ == 0 && dirty_) sweep();
  }
  size_t count() const {
    size_t c = 0;
    for (auto& s : slots_) c += s.id != 0;
    return c;
  }

 private:
  struct Slot {
    uint64_t id;
    std::function<void(const T&)> fn;
  };
  void sweep() {
    std::erase_if(slots_, [](const Slot& s) { return s.id == 0; });
    dirty_ = false;
  }
  std::deque<Slot> slots_;
  uint64_t lastId_ = 0;
  int depth_ = 0;
  bool dirty_ = false;
};
}  // namespace detail

// A push stream of events. Handlers run on the thread that emits (the main loop in this app).
template <class T>
class EventStream {
 public:
  EventStream() : list_(std::make_shared<detail::ObserverList<T>>()) {}
  EventStream(const EventStream&) = delete;
  EventStream& operator=(const EventStream&) = delete;

  Subscription subscribe(std::function<void(const T&)> fn) {
    return Subscription(list_, list_->add(std::move(fn)));
  }

  // Delivers only the first value, then disposes itself.
  Subscription subscribeFirst(std::function<void(const T&)> fn) {
    auto self = std::make_shared<uint64_t>(0);
    std::weak_ptr<detail::ObserverList<T>> weak = list_;
    uint64_t id = list_->add([self, weak, fn = std::move(fn)](const T& v) {
      if (*self == 0) return;
      uint64_t mine = std::exchange(*self, 0);
      if (auto l = weak.lock()) l->unsubscribe(mine);
      fn(v);
    });
    *self = id;
    return Subscription(list_, id);
  }

  // Hands each value on to the main loop, to run later in the frame; a disposal before then
  // drops it.
  Subscription subscribeOnMainLoop(std::function<void(const T&)> fn) {
    auto alive = std::make_shared<bool>(true);
    auto shared = std::make_shared<std::function<void(const T&)>>(std::move(fn));
    auto sub = subscribe([alive, shared](const T& v) {
      MainLoopQueue::post([alive, shared, v] {
        if (*alive) (*shared)(v);
      });
    });
    return Subscription::owning(std::make_shared<Guard>(std::move(sub), alive), 1);
  }

  size_t subscriberCount() const { return list_->count(); }

 protected:
  void emitToAll(const T& v) { list_->emit(v); }

 private:
  // Disposes the inner subscription and silences values already posted.
  struct Guard : SubscriptionSource {
    Guard(Subscription s, std::shared_ptr<bool> a) : inner(std::move(s)), alive(std::move(a)) {}
    void unsubscribe(uint64_t) override {
      *alive = false;
      inner.dispose();
    }
    Subscription inner;
    std::shared_ptr<bool> alive;
  };
  std::shared_ptr<detail::ObserverList<T>> list_;
};

// A stream on which code emits values itself.
template <class T>
class Subject : public EventStream<T> {
 public:
  void emit(const T& v) { this->emitToAll(v); }
};

// The event of a stream that carries no value.
struct Unit {
  friend bool operator==(Unit, Unit) { return true; }
};

}  // namespace gb
