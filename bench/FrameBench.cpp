// Frame cost per screen at 1080 × 1920 in the headless software renderer: the framework's own
// work, the drawing, and a replay of the same draw calls straight through SDL, frame by frame in
// one run so that their ratios hold however busy the machine is.
//   glimmerbox_bench [--benchmark_filter=Frame/menu]   (GB_BENCH_FRAMES: frames per screen, 60)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "harness/FrameMeter.h"
#include "harness/Screens.h"

namespace gb::bench {
namespace {

// Takes a copy because it sorts. An even count gives the mean of the middle two, so 1, 2, 4, 10
// gives 3; no samples give 0.
double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One meter serves all frames of a screen, and each iteration is one measure() call. A meter that
// cannot be built marks only this benchmark as failed, so the other screens still run.
void frameCost(benchmark::State& state, const Screen* screen) {
  std::unique_ptr<FrameMeter> meter;
  try {
    meter = std::make_unique<FrameMeter>(*screen);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  std::vector<double> framework, drawing, replay, floor, plain;
  uint64_t allocations = 0, worstFrame = 0;
  for (auto _ : state) {
    FrameSample s = meter->measure();
    // Only the app's own frame counts as the benchmark's time; the replay, floor and plain times
    // go to the counters alone.
    state.SetIterationTime(s.framework + s.drawing);
    framework.push_back(s.framework);
    drawing.push_back(s.drawing);
    replay.push_back(s.replay);
    floor.push_back(s.floor);
    plain.push_back(s.plain);
    allocations += s.allocations;
    worstFrame = std::max(worstFrame, s.allocations);
  }
  double fw = median(framework), dr = median(drawing), rp = median(replay), fl = median(floor);
  state.counters["framework_ms"] = fw * 1e3;
  state.counters["draw_ms"] = dr * 1e3;
  state.counters["replay_ms"] = rp * 1e3;
  state.counters["floor_ms"] = fl * 1e3;
  state.counters["plain_ms"] = median(plain) * 1e3;
  // With 2 ms of framework, 6 ms of drawing and a floor of 4 ms this is 2. A zero divisor gives 0
  // here and in the ratios below.
  state.counters["frame/floor"] = fl > 0 ? (fw + dr) / fl : 0;
  state.counters["fw/draw"] = dr > 0 ? fw / dr : 0;
  state.counters["frame/replay"] = rp > 0 ? (fw + dr) / rp : 0;
  // The mean can hide a single frame that allocates, so the worst frame is reported beside it.
  state.counters["allocs/frame"] = double(allocations) / double(std::max<size_t>(1, framework.size()));
  state.counters["allocs_worst"] = double(worstFrame);
  state.counters["sdl_calls"] = double(meter->drawCalls());
  // The pictures are compared after the timed loop, so this costs the figures nothing. Only the
  // first failing check is reported, and the look counters appear only when both pixel counts are
  // zero. A look difference equal to the tolerance passes.
  if (uint64_t d = meter->replayDifference())
    state.SkipWithError(("the replay differs from the drawing in " + std::to_string(d) + " pixels").c_str());
  else if (uint64_t p = meter->plainDifference())
    state.SkipWithError(("the drawing differs from the plain drawing in " + std::to_string(p) + " pixels").c_str());
  else {
    FrameMeter::LookDifference look = meter->lookDifference();
    state.counters["look_pixels"] = double(look.pixels);
    state.counters["look_largest"] = double(look.largest);
    if (look.largest > FrameMeter::kLookTolerance)
      state.SkipWithError(("a layer differs from its elements faded one by one by " + std::to_string(look.largest) +
                           " levels, more than " + std::to_string(FrameMeter::kLookTolerance))
                              .c_str());
  }
}

}  // namespace
}  // namespace gb::bench

int main(int argc, char** argv) {
  const char* env = std::getenv("GB_BENCH_FRAMES");
  // Text that is not a number, zero and negative counts all fall back to 60.
  int frames = env && std::atoi(env) > 0 ? std::atoi(env) : 60;
  // Each benchmark keeps the address of its screen until RunSpecifiedBenchmarks, so the list must
  // outlive this loop. The fixed iteration count stops the library from choosing its own number of
  // frames.
  for (const gb::bench::Screen& s : gb::bench::screens())
    benchmark::RegisterBenchmark(("Frame/" + s.name).c_str(), gb::bench::frameCost, &s)
        ->UseManualTime()
        ->Iterations(frames)
        ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
