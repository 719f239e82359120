#pragma once
#include "platform/math/Vec.h"
#include "platform/rx/Subject.h"

namespace gb {

// A value holder whose current value is always readable. Setting a different value notifies,
// setting the same value notifies nothing, a forced set notifies anyway, and a new subscriber
// receives the current value at once.
template <class T>
class ObservableValue : public EventStream<T> {
 public:
  ObservableValue() = default;
  explicit ObservableValue(T initial) : value_(initial) {}

  const T& value() const { return value_; }
  operator const T&() const { return value_; }
  void set(const T& v) {
    if (v == value_) return;
    value_ = v;
    this->emitToAll(value_);
  }
  void setForce(const T& v) {
    value_ = v;
    this->emitToAll(value_);
  }
  ObservableValue& operator=(const T& v) {
    set(v);
    return *this;
  }

  Subscription subscribe(std::function<void(const T&)> fn) {
    auto s = EventStream<T>::subscribe(fn);
    T now = value_;  // a copy: the handler may change the value
    try {
      fn(now);
    } catch (const std::exception& e) {
      detail::logHandlerError("value handler", e);
    }
    return s;
  }

 private:
  T value_{};
};

using BoolValue = ObservableValue<bool>;
using IntValue = ObservableValue<int>;
using FloatValue = ObservableValue<float>;
using Vec3Value = ObservableValue<Vec3>;

}  // namespace gb
