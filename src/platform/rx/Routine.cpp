/*
 * Runs coroutines in steps on the frame loop. Routines::start resumes a routine at once; each
 * co_await passes its condition through record() into the slot that resume() has set up, and
 * resume() then queues the routine again or destroys it. The two step calls move due routines to a
 * second list and resume them from there. Coroutine frames come from a per-thread pool, but the
 * scheduler is one unlocked static, so starting and stepping belong on one thread.
 */
#include "platform/rx/Routine.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/device/Clock.h"
#include "platform/device/Log.h"

namespace gb {
namespace {

// Routines' storage that ended, by size in steps of kStep bytes, a few of each size per thread.
class FramePool {
 public:
  // Blocks of up to 32 × 64 = 2048 bytes are pooled; larger ones go straight to the heap.
  static constexpr size_t kStep = 64, kSizes = 32, kKept = 8;

  void* take(size_t bytes) {
    size_t c = sizeClass(bytes);
    if (c < kSizes && count_[c] > 0) return free_[c][--count_[c]];
    // Rounded up to the full step, so that the block fits every later request of its class: 200
    // bytes are class 3 and get 256.
    return ::operator new(c < kSizes ? (c + 1) * kStep : bytes);
  }
  void give(void* frame, size_t bytes) noexcept {
    size_t c = sizeClass(bytes);
    if (c < kSizes && count_[c] < kKept && !gone_) {
      free_[c][count_[c]++] = frame;
      return;
    }
    ::operator delete(frame);
  }
  static FramePool& mine() {
    thread_local FramePool pool;
    return pool;
  }
  ~FramePool() {
    gone_ = true;  // a routine destroyed later on this thread frees its own storage
    for (size_t c = 0; c < kSizes; ++c)
      while (count_[c] > 0) ::operator delete(free_[c][--count_[c]]);
  }

 private:
  static size_t sizeClass(size_t bytes) { return bytes == 0 ? 0 : (bytes - 1) / kStep; }

  void* free_[kSizes][kKept]{};
  size_t count_[kSizes]{};
  bool gone_ = false;
};

// The two end-of-frame kinds come due together and differ only in secondsUntilWake(), which skips
// EndOfAnyFrame.
enum class WaitKind { EndOfFrame, EndOfAnyFrame, Frames, Seconds, RealSeconds };

struct Waiting {
  co::coroutine_handle<Routine::promise_type> handle;
  // Tells a routine without an owner from one whose owner is gone, since an empty weak_ptr also
  // counts as expired.
  bool hasOwner;
  std::weak_ptr<const void> owner;
  WaitKind kind = WaitKind::EndOfFrame;
  // A frame number for Frames, seconds on the matching clock for the timed kinds.
  double until = 0;
};

struct Scheduler {
  std::vector<Waiting> waiting;
  std::vector<Waiting> due;  // a step's own list, kept so that a frame allocates nothing
  // The routine being resumed; its next wait is recorded into this slot.
  Waiting* current = nullptr;
};

Scheduler& sched() {
  static Scheduler s;
  return s;
}

void destroyAll(std::vector<Waiting>& list) {
  for (auto& w : list)
    if (w.handle) w.handle.destroy();
  list.clear();
}

// Resumes one routine; keeps it if it waits again, destroys it if it has ended.
void resume(Waiting w) {
  auto& s = sched();
  if (w.hasOwner && w.owner.expired()) {
    w.handle.destroy();
    return;
  }
  Waiting next = w;
  // Marks that no wait is recorded yet; record() overwrites it while the routine runs.
  next.until = -1;
  Waiting* outer = std::exchange(s.current, &next);  // a routine may start another routine
  w.handle.resume();
  s.current = outer;
  if (w.handle.done() || next.until < 0) {
    w.handle.destroy();
    return;
  }
  s.waiting.push_back(next);
}

void record(WaitKind kind, double until) {
  auto& s = sched();
  if (!s.current) return;
  s.current->kind = kind;
  s.current->until = until;
}

void stepWhere(bool endOfFrame) {
  auto& s = sched();
  double now = Time::time(), real = Time::realTime(), frame = double(Time::frameCount());
  s.due.clear();
  // Routines not yet due close the gaps in place: with three waiting and the second due, the third
  // moves to index 1 and the list shrinks to two.
  size_t kept = 0;
  for (size_t i = 0; i < s.waiting.size(); ++i) {
    const Waiting& w = s.waiting[i];
    bool ready = false;
    switch (w.kind) {
      case WaitKind::EndOfFrame:
      case WaitKind::EndOfAnyFrame: ready = endOfFrame; break;
      case WaitKind::Frames: ready = !endOfFrame && frame >= w.until; break;
      case WaitKind::Seconds: ready = !endOfFrame && now + 1e-9 >= w.until; break;
      case WaitKind::RealSeconds: ready = !endOfFrame && real + 1e-9 >= w.until; break;
    }
    if (ready) s.due.push_back(w);
    else if (kept++ != i) s.waiting[kept - 1] = w;
  }
  s.waiting.resize(kept);
  // Resuming adds to `waiting` (a routine that waits again, one it starts), never to `due`.
  for (size_t i = 0; i < s.due.size(); ++i) resume(s.due[i]);
  s.due.clear();
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t bytes) { return FramePool::mine().take(bytes); }
void Routine::promise_type::operator delete(void* frame, std::size_t bytes) noexcept {
  FramePool::mine().give(frame, bytes);
}

// Rethrows to learn the type. The coroutine then goes to its final suspend, where resume() finds
// it done and destroys it.
void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::error(std::string("frame routine failed: ") + e.what());
  } catch (...) {
    Log::error("frame routine failed");
  }
}

void WaitEndOfFrame::await_suspend(co::coroutine_handle<>) const { record(WaitKind::EndOfFrame, 0); }
void WaitEndOfAnyFrame::await_suspend(co::coroutine_handle<>) const { record(WaitKind::EndOfAnyFrame, 0); }
void WaitFrames::await_suspend(co::coroutine_handle<>) const {
  // At frame 10 a wait of 3 is due at frame 13; zero or less is due at the next stepTime().
  record(WaitKind::Frames, double(Time::frameCount() + (frames > 0 ? frames : 0)));
}
void WaitSeconds::await_suspend(co::coroutine_handle<>) const { record(WaitKind::Seconds, Time::time() + seconds); }
void WaitRealSeconds::await_suspend(co::coroutine_handle<>) const {
  record(WaitKind::RealSeconds, Time::realTime() + seconds);
}

void Routines::start(Routine routine, const Object* owner) {
  auto h = routine.handle_;
  // Takes the coroutine over from the argument, whose destructor would otherwise destroy it.
  routine.handle_ = {};
  if (!h) return;
  Waiting w{h, owner != nullptr, owner ? owner->token() : std::weak_ptr<const void>{}};
  resume(w);
}

void Routines::stepTime() { stepWhere(false); }
void Routines::stepEndOfFrame() { stepWhere(true); }
void Routines::clear() { destroyAll(sched().waiting); }
size_t Routines::count() { return sched().waiting.size(); }

double Routines::secondsUntilWake() {
  double soonest = std::numeric_limits<double>::infinity();
  float scale = Time::timeScale();
  for (const Waiting& w : sched().waiting) {
    if (w.kind == WaitKind::EndOfAnyFrame) continue;
    double wait = 0;
    if (w.kind == WaitKind::RealSeconds) wait = w.until - Time::realTime();
    else if (w.kind == WaitKind::Seconds)
      wait = scale > 0 ? (w.until - Time::time()) / scale : std::numeric_limits<double>::infinity();
    soonest = std::min(soonest, std::max(0.0, wait));
  }
  return soonest;
}

}  // namespace gb
