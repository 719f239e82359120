#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/rx/Coroutine.h"
#include "platform/scene/Object.h"

namespace gb {

// A frame routine: a coroutine that runs on the main loop in steps, each ending with a wait.
//   Routine save(...) { co_await WaitEndOfFrame{}; ... }
// It runs at once up to its first wait when started. A routine bound to an owner ends quietly
// when the owner is destroyed; an error thrown inside it ends it with one log line. The storage
// of a routine that ended is kept for the next one of its size, so a routine started again and
// again (a retry, a delivery) allocates nothing after its first time.
class Routine {
 public:
  struct promise_type {
    static void* operator new(std::size_t bytes);
    static void operator delete(void* frame, std::size_t bytes) noexcept;
    Routine get_return_object() { return Routine(co::coroutine_handle<promise_type>::from_promise(*this)); }
    co::suspend_always initial_suspend() noexcept { return {}; }
    co::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };

  Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Routine(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

 private:
  friend class Routines;
  explicit Routine(co::coroutine_handle<promise_type> h) : handle_(h) {}
  co::coroutine_handle<promise_type> handle_;
};

// What a routine is waiting for.
struct WaitEndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(co::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};
// The end of the next frame that runs, without asking for one: for a routine that polls what
// arrives with a post to the main loop (which asks for the frame), so that a window waiting for
// input sleeps while it polls.
struct WaitEndOfAnyFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(co::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};
struct WaitFrames {
  int frames;
  bool await_ready() const noexcept { return false; }
  void await_suspend(co::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};
struct WaitSeconds {  // scaled time
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(co::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};
struct WaitRealSeconds {  // real time, whatever the time scale
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(co::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};

class Routines {
 public:
  static void start(Routine routine, const Object* owner = nullptr);
  static void stepTime();        // frame loop: frame and time waits, after the clocks advanced
  static void stepEndOfFrame();  // frame loop: end-of-frame waits
  static void clear();           // ends every routine (scene unload)
  static size_t count();         // routines waiting
  // Real seconds until the soonest routine goes on: 0 for one that waits for frames or the end
  // of a frame; infinity without routines, for WaitEndOfAnyFrame, and for scaled waits while
  // time stands still.
  static double secondsUntilWake();
};

}  // namespace gb
