#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "harness/BenchApp.h"
#include "harness/CacheFlush.h"
#include "harness/DrawReplay.h"
#include "harness/Screens.h"
#include "platform/ui/DrawList.h"

namespace gb {
class SdlDrawer;
}

namespace gb::bench {

// One frame's cost, split as the budgets are.
struct FrameSample {
  double framework = 0;  // seconds: input, start, per-frame handling, time, layout, the draw list
  double drawing = 0;    // seconds: the draw list through our drawer into the software renderer
  double replay = 0;     // seconds: the same SDL calls again, straight through SDL
  double floor = 0;      // seconds: a memcpy of one whole frame, the least any drawing costs
  double plain = 0;      // seconds: the same draw list through the drawer without its shortcuts
  uint64_t allocations = 0;  // heap allocations of the frame (framework and drawing)
};

// Runs the app's frames on one screen and measures each. The frame loop's draw hook builds the
// draw list as the headless display would; the list is then drawn by our drawer into a 1080 ×
// 1920 ARGB8888 surface through SDL's software renderer (the headless display's set-up), while
// the SDL calls are recorded, and the recording is replayed on the same renderer.
class FrameMeter {
 public:
  // Starts the app, brings it to the screen and settles it there unmeasured (caches warm, first
  // uploads done) for the screen's settling time, or `settleFrames` when that is given.
  explicit FrameMeter(const Screen& screen, int settleFrames = -1);
  ~FrameMeter();
  FrameMeter(const FrameMeter&) = delete;
  FrameMeter& operator=(const FrameMeter&) = delete;

  FrameSample measure();  // one frame of the screen, settling animated screens between rounds
  // The replay's picture against the drawer's, pixel for pixel: a replay that misses a call of
  // the drawer would flatter the budget. Returns the count of differing pixels.
  uint64_t replayDifference();
  // The drawer's picture against the same frame drawn without its shortcuts (every call as it
  // comes): a shortcut must not draw anything else. Returns the count of differing pixels.
  uint64_t plainDifference();
  // The drawer's picture against the same frame with every element of a layer faded on its own,
  // the look before layers: the same wherever no layer fades, and otherwise only where a fading
  // group's pictures lie, by a·(1 − a) of the contrast for a picture straight on its group's
  // background and, where k pictures stack, (1 − a)·(1 − (1 − a)^k) of it: under half of it
  // for three. kLookTolerance is that half; more means a layer drawn wrong.
  struct LookDifference {
    uint64_t pixels = 0;  // differing by more than one level in a channel
    int largest = 0;      // levels, in the channel that differs most
  };
  LookDifference lookDifference();
  static constexpr int kLookTolerance = 128;
  size_t drawCalls() const { return replay_.calls(); }

  // The three phases on their own, never inlined, so that a profiler can tell them apart by name.
  [[gnu::noinline]] void frameworkPhase();
  [[gnu::noinline]] void drawingPhase();
  [[gnu::noinline]] void replayPhase();
  [[gnu::noinline]] void plainPhase();  // the drawing as it was before the drawer's shortcuts

  BenchApp& app() { return app_; }

 private:
  void nextRoundIfDue();

  const Screen& screen_;
  BenchApp app_;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SdlDrawer> drawer_;
  DrawReplay replay_;
  DrawList list_;
  CacheFlush cold_;  // before each timed part of a frame
  std::vector<uint8_t> floorCopy_;  // what the memcpy of the floor writes to
  SDL_Surface* plainSurface_ = nullptr;
  SDL_Renderer* plainRenderer_ = nullptr;
  std::unique_ptr<SdlDrawer> plainDrawer_;
  int roundLeft_ = 0;  // frames of the current round still to measure
  bool roundStarted_ = false;
};

}  // namespace gb::bench
