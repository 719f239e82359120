#pragma once
#include <atomic>
#include <chrono>

namespace gb {

// The time an ad SDK measures its delays on (load completion, video countdown).
class SdkClock {
 public:
  virtual ~SdkClock() = default;
  virtual double now() const = 0;  // seconds; never goes back; safe from any thread
};

// Seconds of the steady wall clock since the clock was made.
class SteadySdkClock final : public SdkClock {
 public:
  double now() const override;

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Time that moves only when told to: a virtual clock kept by its owner.
class ManualSdkClock final : public SdkClock {
 public:
  explicit ManualSdkClock(double start = 0) : t_(start) {}
  double now() const override { return t_.load(); }
  void set(double seconds) {  // an earlier time is ignored
    double current = t_.load();
    while (seconds > current && !t_.compare_exchange_weak(current, seconds)) {
    }
  }

 private:
  std::atomic<double> t_;
};

}  // namespace gb
