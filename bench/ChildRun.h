#pragma once
#include <optional>
#include <string>
#include <vector>

namespace gb::bench {

// A program run as a child process, with extra environment variables and its output discarded.
struct ChildResult {
  int exitCode = -1;      // -1 when it did not end normally
  double wallSeconds = 0; // from just before the start to its end
  double cpuSeconds = 0;  // user plus system
  long peakKiB = 0;       // peak resident memory
  double firstPresentSeconds = -1;  // from just before the start to its first present; -1: none came
};

class Child {
 public:
  // With `markFirstPresent` the child runs with the present marker preloaded (bench/
  // PresentMarker.cpp) and wait() gives the time of its first present too.
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
        bool markFirstPresent = false);  // throws gb::Error
  ~Child();  // a child still running is ended
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  double cpuSecondsSoFar() const;  // while it runs, from /proc
  long residentKiB() const;        // while it runs: its resident memory now, from /proc
  void terminate();                // asks it to end (SIGTERM)
  ChildResult wait();

 private:
  int pid_ = -1;
  int marker_ = -1;  // the read end of the present marker's pipe
  double start_ = 0;
  std::optional<ChildResult> result_;
};

ChildResult runChild(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                     bool markFirstPresent = false);

}  // namespace gb::bench
