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
};

class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& env);  // throws gb::Error
  ~Child();  // a child still running is ended
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  double cpuSecondsSoFar() const;  // while it runs, from /proc
  long residentKiB() const;        // while it runs: its resident memory now, from /proc
  void terminate();                // asks it to end (SIGTERM)
  ChildResult wait();

 private:
  int pid_ = -1;
  double start_ = 0;
  std::optional<ChildResult> result_;
};

ChildResult runChild(const std::vector<std::string>& argv, const std::vector<std::string>& env);

}  // namespace gb::bench
