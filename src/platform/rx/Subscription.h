#pragma once
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace gb {

// Whatever a subscription can be detached from (a subject, a timer service).
class SubscriptionSource {
 public:
  virtual ~SubscriptionSource() = default;
  virtual void unsubscribe(uint64_t id) = 0;
};

// A move-only handle: delivery stops when it is disposed or destroyed. Keep it in a bag or in a
// component's lifetime.
class [[nodiscard]] Subscription {
 public:
  Subscription() = default;
  Subscription(std::weak_ptr<SubscriptionSource> source, uint64_t id) : source_(std::move(source)), id_(id) {}
  // For sources that exist only for this subscription (operator state): the handle owns them.
  static Subscription owning(std::shared_ptr<SubscriptionSource> source, uint64_t id) {
    Subscription s(source, id);
    s.owned_ = std::move(source);
    return s;
  }
  Subscription(Subscription&& o) noexcept
      : source_(std::move(o.source_)), owned_(std::move(o.owned_)), id_(std::exchange(o.id_, 0)) {}
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      dispose();
      source_ = std::move(o.source_);
      owned_ = std::move(o.owned_);
      id_ = std::exchange(o.id_, 0);
    }
    return *this;
  }
  ~Subscription() { dispose(); }

  void dispose() {
    if (id_ == 0) return;
    uint64_t id = std::exchange(id_, 0);
    if (auto s = source_.lock()) s->unsubscribe(id);
    source_.reset();
    owned_.reset();
  }
  bool active() const { return id_ != 0 && !source_.expired(); }

 private:
  std::weak_ptr<SubscriptionSource> source_;
  std::shared_ptr<SubscriptionSource> owned_;
  uint64_t id_ = 0;
};

// Holds subscriptions and disposes them all on clear() or destruction; stays usable after clear().
class SubscriptionBag {
 public:
  SubscriptionBag() = default;
  SubscriptionBag(SubscriptionBag&&) = default;
  SubscriptionBag& operator=(SubscriptionBag&& o) noexcept {
    clear();
    items_ = std::move(o.items_);
    return *this;
  }
  ~SubscriptionBag() { clear(); }

  void add(Subscription s) { items_.push_back(std::move(s)); }
  void clear() {
    // A disposal may add to this bag again (a handler re-subscribing): those land in the new list.
    std::vector<Subscription> old;
    old.swap(items_);
    for (auto& s : old) s.dispose();
    old.clear();
    if (items_.empty()) items_.swap(old);  // keeps the storage, so refilling allocates nothing
  }
  size_t size() const { return items_.size(); }

 private:
  std::vector<Subscription> items_;
};

}  // namespace gb
