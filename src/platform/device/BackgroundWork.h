#pragma once
#include <exception>
#include <functional>
#include <memory>

namespace gb {

// One thread for work that must not hold up the main loop, such as encoding and writing a
// picture. run() hands the work over at once; the main loop asks its task whether it is ready.
// On the wall clock a task is ready as soon as its work is done. On the virtual clock of a
// headless run it is ready at the first look at least the virtual delay (seconds of the
// real-time clock) after the post, and that look waits for the work if need be: the same frames
// in every run, while the work still runs beside the frames in between.
class BackgroundWork {
 public:
  static constexpr double kVirtualDelay = 0.25;  // seconds

  class Task {
   public:
    bool ready() const;  // main loop only
    void get() const;    // once ready: rethrows what the work threw
    explicit operator bool() const { return bool(state_); }

    struct State;  // the worker's own

   private:
    friend class BackgroundWork;
    std::shared_ptr<State> state_;
  };

  static Task run(std::function<void()> work);
  // Headless runs: on, with the delay (0: the first look waits for the work); off: a window.
  static void setVirtual(bool on, double delay = kVirtualDelay);
  // Runs on the thread before it ends: for libraries that keep per-thread state.
  static void setThreadEnd(void (*fn)());
  // Waits for the work under way; what has not started ends with an error. The thread ends, and
  // the next run starts a new one (a fresh scene, the end of the program).
  static void reset();
};

}  // namespace gb
