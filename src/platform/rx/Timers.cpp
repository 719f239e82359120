/*
 * Keeps timers that count scaled seconds, real seconds or drawn frames, and fires those due when
 * the frame loop calls Timers::step(). The Timers functions turn a delay into an absolute due
 * value and return a Subscription whose disposal marks the timer dead. Timers created by a handler
 * during a step wait in a second list until the step ends. FrameEvents supplies the frame count,
 * which grows with each emitEndOfFrame().
 */
#include "platform/rx/Timers.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "platform/device/Clock.h"
#include "platform/device/Log.h"

namespace gb {
namespace {

// Tolerance for comparing due times built from float steps (3 × 1/60 s against 0.05 s).
constexpr double kEps = 1e-9;

// Scaled seconds ahead as real seconds at the current time scale.
double realSecondsUntil(double scaled) {
  float scale = Time::timeScale();
  return scale > 0 ? scaled / scale : std::numeric_limits<double>::infinity();
}

struct Timer {
  uint64_t id;
  TimeKind kind;
  bool frames;       // counts frames instead of seconds
  double due;        // seconds on its clock, or a frame number
  double period;     // 0 for one-shot
  int remaining;     // ticks left; -1 without end
  std::function<void()> fn;
};

class TimerService : public SubscriptionSource {
 public:
  uint64_t add(Timer t) {
    // Ids start at 1, because 0 marks a timer that has finished or was cancelled.
    t.id = ++lastId_;
    (stepping_ ? pending_ : timers_).push_back(std::move(t));
    return lastId_;
  }
  // Only marks the timer: erasing it here would shift the elements step() is walking and could
  // destroy the function that is running. The next sweep in step() removes it.
  void unsubscribe(uint64_t id) override {
    for (auto* list : {&timers_, &pending_})
      for (auto& t : *list)
        if (t.id == id) t.id = 0;
  }
  void step() {
    stepping_ = true;
    // Read once, so that all timers of a step are compared with the same moment. Index 0 is scaled
    // time, 1 real time.
    double now[2] = {Time::time(), Time::realTime()};
    double frame = double(FrameEvents::framesDrawn());
    for (size_t i = 0; i < timers_.size(); ++i) {
      // Several ticks may be due after a long frame; each fires once in order.
      for (int guard = 0; guard < 1000 && timers_[i].id != 0; ++guard) {
        Timer& t = timers_[i];
        double clock = t.frames ? frame : now[t.kind == TimeKind::Real];
        if (clock + kEps < t.due) break;
        // The -1 of an endless timer is left alone, so it never reaches 0.
        if (t.remaining > 0) --t.remaining;
        if (t.remaining == 0 || t.period == 0) t.id = 0;  // swept after the loop, so fn stays valid
        // Advances from the due time, not from the clock, so late frames cause no drift: with
        // period 0.1, due 1.0 and clock 1.25, it ticks for 1.0, 1.1 and 1.2 and is next due at
        // 1.3. Done before the call, so a handler that throws keeps its rhythm.
        t.due += t.period;
        try {
          t.fn();  // new timers go to pending_ meanwhile, so this element does not move
        } catch (const std::exception& e) {
          Log::error(std::string("timer handler failed: ") + e.what());
        }
      }
    }
    stepping_ = false;
    std::erase_if(timers_, [](const Timer& t) { return t.id == 0; });
    // Joined only now, so a timer added by a handler fires in the next step at the earliest, even
    // with no delay.
    for (auto& t : pending_)
      if (t.id != 0) timers_.push_back(std::move(t));
    pending_.clear();
  }
  void clear() {
    timers_.clear();
    pending_.clear();
  }
  double secondsUntilDue() const {
    double soonest = std::numeric_limits<double>::infinity();
    for (auto* list : {&timers_, &pending_})
      for (auto& t : *list) {
        if (t.id == 0) continue;
        double wait = t.frames ? 0
                      : t.kind == TimeKind::Real ? t.due - Time::realTime()
                                                 : realSecondsUntil(t.due - Time::time());
        soonest = std::min(soonest, std::max(0.0, wait));
      }
    return soonest;
  }
  size_t count() const {
    size_t c = 0;
    for (auto* list : {&timers_, &pending_})
      for (auto& t : *list) c += t.id != 0;
    return c;
  }

 private:
  std::vector<Timer> timers_, pending_;
  uint64_t lastId_ = 0;
  bool stepping_ = false;
};

// Shared, because subscriptions hold it weakly: one disposed after the service is gone does
// nothing.
std::shared_ptr<TimerService>& service() {
  static auto s = std::make_shared<TimerService>();
  return s;
}

double clockNow(TimeKind kind) { return kind == TimeKind::Real ? Time::realTime() : Time::time(); }

Subscription addTimer(Timer t) {
  auto& s = service();
  return Subscription(s, s->add(std::move(t)));
}

}  // namespace

Subscription Timers::after(double seconds, std::function<void()> fn, TimeKind kind) {
  return addTimer({0, kind, false, clockNow(kind) + seconds, 0, 1, std::move(fn)});
}

Subscription Timers::interval(double period, std::function<void()> fn, TimeKind kind) {
  if (period <= 0) throw Error("interval timer needs a period above 0");
  return addTimer({0, kind, false, clockNow(kind) + period, period, -1, std::move(fn)});
}

Subscription Timers::tickSeries(double period, int count, std::function<void()> fn, TimeKind kind) {
  if (count <= 0) return {};
  if (period <= 0 && count > 1) throw Error("tick series needs a period above 0");
  Subscription sub;
  // Three ticks of period 0.5 are one in this call and two from the timer, at 0.5 and 1.0 seconds.
  // The function is copied, as it is still needed below.
  if (count > 1) sub = addTimer({0, kind, false, clockNow(kind) + period, period, count - 1, fn});
  // An exception here reaches the caller, and the destruction of sub cancels the remaining ticks.
  fn();  // the first tick belongs to the call itself
  return sub;
}

Subscription Timers::afterFrames(int frames, std::function<void()> fn) {
  return addTimer(
      {0, TimeKind::Scaled, true, double(FrameEvents::framesDrawn() + std::max(frames, 0)), 0, 1, std::move(fn)});
}

void Timers::step() { service()->step(); }
void Timers::clear() { service()->clear(); }
size_t Timers::count() { return service()->count(); }
double Timers::secondsUntilDue() { return service()->secondsUntilDue(); }

EventStream<Unit>& FrameEvents::endOfFrame() {
  static Subject<Unit> s;
  return s;
}

namespace {
uint64_t gFramesDrawn = 0;
}  // namespace

void FrameEvents::emitEndOfFrame() {
  // Counted before the handlers run, so they see the finished frame included.
  ++gFramesDrawn;
  static_cast<Subject<Unit>&>(endOfFrame()).emit(Unit{});
}

uint64_t FrameEvents::framesDrawn() { return gFramesDrawn; }
void FrameEvents::reset() { gFramesDrawn = 0; }

}  // namespace gb
