/*
 * Advances tweens and runs their completions, with one shared service holding them all. Each frame
 * Tweens::step() moves every tween by real or scaled time, drops the finished ones, and then takes
 * in those added meanwhile. A tween ends once, through step() or kill(), and killed_ is what marks
 * it for removal.
 */
#include "platform/tween/Tween.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "platform/device/Log.h"

namespace gb {

// hasTarget_ is kept apart from the weak pointer because an expired pointer alone can't tell a
// dead target from a tween that never had one.
Tween& Tween::setTarget(const Object* target) {
  hasTarget_ = target != nullptr;
  target_ = target ? target->token() : std::weak_ptr<const void>{};
  return *this;
}

// With complete, the end value is skipped if the target is gone, but the completion still runs.
// Cycles that remain are not played.
void Tween::kill(bool complete) {
  if (killed_) return;
  if (complete) {
    if (!hasTarget_ || !target_.expired()) apply(evaluate(ease_, 1));
    finish();
  }
  killed_ = true;
}

// killed_ is set and the callback moved out before the call, so a completion that kills its own
// tween does nothing and can't run twice. A std::exception is logged here so that the other tweens
// still get their step.
void Tween::finish() {
  killed_ = true;
  if (!onComplete_) return;
  auto fn = std::move(onComplete_);
  try {
    fn();
  } catch (const std::exception& e) {
    Log::error(std::string("tween completion failed: ") + e.what());
  }
}

bool Tween::step(double dt) {
  if (killed_) return false;
  if (hasTarget_ && target_.expired()) {
    killed_ = true;
    return false;
  }
  if (paused_) return true;
  elapsed_ += dt;
  // Each repetition starts again from the start; a long frame may cross several.
  constexpr double kEps = 1e-9;
  // With duration 1 and 3 loops, elapsed 2.2 passes twice and leaves 0.2 in the third cycle. The
  // tolerance ends a cycle whose summed steps fall just short, and max() then keeps elapsed from
  // going negative.
  while (duration_ > 0 && elapsed_ + kEps >= duration_ && (loops_ < 0 || cycle_ + 1 < loops_)) {
    elapsed_ = std::max(0.0, elapsed_ - duration_);
    ++cycle_;
  }
  // A tween of zero duration completes at its first step, even when set to loop without end; this
  // also keeps the division below from dividing by zero.
  if (duration_ <= 0 || (elapsed_ + kEps >= duration_ && loops_ >= 0)) {
    apply(evaluate(ease_, 1));
    finish();
    return false;
  }
  apply(evaluate(ease_, float(elapsed_ / duration_)));
  return true;
}

namespace {
struct Service {
  std::vector<TweenPtr> tweens, pending;
  bool stepping = false;
};
Service& service() {
  static Service s;
  return s;
}
}  // namespace

TweenPtr Tweens::delayedCall(float delay, std::function<void()> fn) {
  auto t = std::make_shared<DelayTween>(delay);
  t->onComplete(std::move(fn));
  add(t);
  return t;
}

void Tweens::add(TweenPtr t) {
  auto& s = service();
  (s.stepping ? s.pending : s.tweens).push_back(std::move(t));
}

int Tweens::killById(const std::string& id, bool complete) {
  int n = 0;
  auto& s = service();
  for (auto* list : {&s.tweens, &s.pending})
    for (size_t i = 0; i < list->size(); ++i) {
      TweenPtr t = (*list)[i];  // a completion may add tweens: hold this one by value
      if (t->isActive() && t->id() == id) {
        t->kill(complete);
        ++n;
      }
    }
  return n;
}

void Tweens::step(double scaledDt, double realDt) {
  auto& s = service();
  s.stepping = true;
  for (size_t i = 0; i < s.tweens.size(); ++i) {
    TweenPtr& t = s.tweens[i];  // new tweens go to pending meanwhile, so this slot stays put
    t->step(t->realTime() ? realDt : scaledDt);
  }
  s.stepping = false;
  // A paused tween that nobody holds any more can never be resumed: let it go.
  std::erase_if(s.tweens, [](const TweenPtr& t) { return !t->isActive() || (!t->isPlaying() && t.use_count() == 1); });
  // Pending tweens join after the sweep, so they first advance at the next step; those killed
  // before that are dropped.
  for (auto& t : s.pending)
    if (t->isActive()) s.tweens.push_back(std::move(t));
  s.pending.clear();
}

void Tweens::clear() {
  auto& s = service();
  s.tweens.clear();
  s.pending.clear();
}

bool Tweens::anyPlaying(bool scaledToo) {
  auto& s = service();
  for (auto* list : {&s.tweens, &s.pending})
    for (auto& t : *list)
      if (t->isPlaying() && (scaledToo || t->realTime())) return true;
  return false;
}

size_t Tweens::activeCount() {
  size_t n = 0;
  auto& s = service();
  for (auto* list : {&s.tweens, &s.pending})
    for (auto& t : *list) n += t->isActive();
  return n;
}

}  // namespace gb
