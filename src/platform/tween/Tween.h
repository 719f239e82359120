#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/math/Vec.h"
#include "platform/scene/Node.h"
#include "platform/scene/Object.h"
#include "platform/tween/Ease.h"

namespace gb {

// One running interpolation. Tweens are owned by the tween service; callers keep a TweenPtr to
// query or control one, and a finished tween is simply no longer playing.
class Tween {
 public:
  virtual ~Tween() = default;

  Tween& setEase(Ease e) { ease_ = e; return *this; }
  Tween& setLoops(int loops) { loops_ = loops; return *this; }  // cycles in all; -1 without end
  Tween& setId(std::string id) { id_ = std::move(id); return *this; }
  Tween& setRealTime(bool real) { realTime_ = real; return *this; }  // ignores the time scale
  Tween& onComplete(std::function<void()> fn) { onComplete_ = std::move(fn); return *this; }
  // A tween bound to a target dies quietly with it instead of writing into a destroyed object.
  Tween& setTarget(const Object* target);

  void pause() { paused_ = true; }
  void play() { paused_ = false; }
  void kill(bool complete = false);  // complete: jump to the end and run the completion
  bool isActive() const { return !killed_; }
  bool isPlaying() const { return !killed_ && !paused_; }
  const std::string& id() const { return id_; }
  float duration() const { return duration_; }
  float elapsed() const { return float(elapsed_); }  // seconds into the current cycle
  bool realTime() const { return realTime_; }

  // Service only: advances by dt seconds; returns false once finished or killed.
  bool step(double dt);

 protected:
  explicit Tween(float duration) : duration_(duration < 0 ? 0 : duration) {}
  virtual void apply(float eased) = 0;  // progress 0..1 after easing

 private:
  void finish();
  float duration_;
  double elapsed_ = 0;  // double: sixty steps of 1/60 s must end a one-second tween
  int loops_ = 1, cycle_ = 0;
  Ease ease_ = kDefaultEase;
  std::string id_;
  bool realTime_ = false, paused_ = false, killed_ = false, hasTarget_ = false;
  std::weak_ptr<const void> target_;
  std::function<void()> onComplete_;
};

using TweenPtr = std::shared_ptr<Tween>;

// A tween of one property: from its value when the tween is made to `end`.
template <class T>
class PropertyTween : public Tween {
 public:
  PropertyTween(T from, T end, float duration, std::function<void(const T&)> set)
      : Tween(duration), from_(from), end_(end), set_(std::move(set)) {}

 protected:
  void apply(float eased) override {
    set_(lerp(from_, end_, eased));
    Node::noteChange();  // whatever the setter wrote may be drawn
  }

 private:
  T from_, end_;
  std::function<void(const T&)> set_;
};

// A tween without a property: it only waits and completes.
class DelayTween : public Tween {
 public:
  explicit DelayTween(float delay) : Tween(delay) { setEase(Ease::Linear); }

 protected:
  void apply(float) override {}
};

class Tweens {
 public:
  template <class T>
  static TweenPtr to(T from, T end, float duration, std::function<void(const T&)> set, const Object* target = nullptr) {
    auto t = std::make_shared<PropertyTween<T>>(from, end, duration, std::move(set));
    if (target) t->setTarget(target);
    add(t);
    return t;
  }
  static TweenPtr delayedCall(float delay, std::function<void()> fn);
  static int killById(const std::string& id, bool complete = false);  // returns how many

  static void add(TweenPtr t);
  static void step(double scaledDt, double realDt);  // frame loop only
  static void clear();
  static size_t activeCount();
  // Some tween moves at the next step: one that plays, in real time or (scaledToo) in scaled time.
  static bool anyPlaying(bool scaledToo);
};

}  // namespace gb
