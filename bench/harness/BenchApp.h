#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/App.h"

namespace gb::bench {

// The real program, headless at 1080 × 1920 on the virtual clock (or in a window on the video
// driver that SDL_VIDEODRIVER names), on a data folder of its own (removed afterwards) and the
// build's resource store, with the flags given and those of $GB_BENCH_FLAGS. Scripts drive it as
// the end-to-end runs do.
class BenchApp {
 public:
  explicit BenchApp(const std::vector<std::string>& flags, bool window = false);  // extra command-line flags
  ~BenchApp();
  BenchApp(const BenchApp&) = delete;
  BenchApp& operator=(const BenchApp&) = delete;

  App& app() { return *app_; }
  void run(const std::string& script);  // script commands, one a line; throws gb::Error on a failure

  static std::filesystem::path dataDir();  // the build's resource store ($GB_BENCH_DATA overrides)

 private:
  std::filesystem::path folder_;
  std::unique_ptr<App> app_;
};

}  // namespace gb::bench
