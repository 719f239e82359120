/*
 * Runs an application screen frame by frame and times the parts of each frame, or compares the
 * pictures that different ways of drawing it give. The frame loop's callback builds the scene into
 * list_, the main drawer turns that list into SDL calls that are recorded, and the replay issues
 * them again on the same surface. The plain drawer takes the same list to a second surface. Each
 * measuring or comparing method advances the application by one frame and must leave list_ empty
 * for the next.
 */
#include "harness/FrameMeter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "harness/AllocCount.h"
#include "platform/Error.h"
#include "platform/backend/headless/HeadlessDisplay.h"
#include "platform/backend/sdl/SdlDrawer.h"
#include "platform/scene/FrameLoop.h"
#include "platform/ui/UiSystem.h"

namespace gb::bench {
namespace {
constexpr int kWidth = 1080, kHeight = 1920;
constexpr double kStep = 1.0 / 60;

SDL_Surface* makeSurface() {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) throw Error(std::string("no surface to draw into: ") + SDL_GetError());
  return s;
}

double since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}
}  // namespace

FrameMeter::FrameMeter(const Screen& screen, int settleFrames)
    : screen_(screen),
      app_(screen.flags),
      surface_(makeSurface()),
      renderer_(SDL_CreateSoftwareRenderer(surface_)),
      replay_(renderer_) {
  if (!renderer_) throw Error(std::string("no software renderer: ") + SDL_GetError());
  drawer_ = std::make_unique<SdlDrawer>(renderer_, HeadlessDisplay::Options{}.smoothScaling);
  app_.app().frameLoop().onDraw = [this] { UiSystem::build(app_.app().scene(), list_); };
  app_.run(screen.setup);
  // A negative count asks for the screen's own settling time: 2 s at 1/60 s a step gives 120
  // frames.
  if (settleFrames < 0) settleFrames = int(screen.settleSeconds / kStep);
  // Not through the phase functions: a profiler sees only measured frames there.
  for (int i = 0; i < settleFrames; ++i) {
    nextRoundIfDue();
    app_.app().frameLoop().frame(kStep);
    // Every few frames is enough for every picture to be drawn, even one shown for 0.1 s.
    if (i % 4 == 0 || i + 1 == settleFrames) drawer_->draw(list_, kHeight);
    // Needed for undrawn frames as well, or their commands would still be there when the next
    // frame is built.
    list_.clear();
  }
}

FrameMeter::~FrameMeter() {
  // The callback captures this and writes to list_, so it is unhooked before anything is taken
  // down. Then the drawers go before their renderers, and each renderer before the surface it
  // draws into.
  app_.app().frameLoop().onDraw = nullptr;
  list_.clear();
  drawer_.reset();
  plainDrawer_.reset();
  SDL_DestroyRenderer(renderer_);
  SDL_FreeSurface(surface_);
  if (plainRenderer_) SDL_DestroyRenderer(plainRenderer_);
  if (plainSurface_) SDL_FreeSurface(plainSurface_);
}

// Called once before each frame. With roundFrames at 3, the first call runs roundStart and leaves
// 2, the next two only count down, and the fourth runs roundEnd and then roundStart again. Zero
// means the screen has no rounds.
void FrameMeter::nextRoundIfDue() {
  if (screen_.roundFrames == 0) return;
  if (roundLeft_ > 0) {
    --roundLeft_;
    return;
  }
  if (roundStarted_) app_.run(screen_.roundEnd);
  app_.run(screen_.roundStart);
  roundStarted_ = true;
  roundLeft_ = screen_.roundFrames - 1;
}

void FrameMeter::frameworkPhase() { app_.app().frameLoop().frame(kStep); }

void FrameMeter::drawingPhase() {
  replay_.beginFrame();
  drawer_->draw(list_, kHeight);
  // SDL may queue drawing commands, so the flush makes the work happen inside the timed stretch.
  // It is not recorded, which is why replayPhase flushes for itself.
  SDL_RenderFlush(renderer_);
  replay_.endFrame();
}

void FrameMeter::replayPhase() {
  replay_.replay();
  SDL_RenderFlush(renderer_);
}

FrameSample FrameMeter::measure() {
  nextRoundIfDue();
  FrameSample s;
  // Every part timed below starts from caches emptied alike, so that none of them finds what
  // the part before it left there: the whole frame (framework, then drawing, as in the loop)
  // and, after it, the replay of the same calls, the floor and the plain drawing.
  cold_.flush();
  uint64_t a0 = AllocCount::total();
  AllocCount::watch(true);
  auto t0 = std::chrono::steady_clock::now();
  frameworkPhase();
  s.framework = since(t0);
  auto t1 = std::chrono::steady_clock::now();
  drawingPhase();
  s.drawing = since(t1);
  // Switched off before the replay and the copies, whose allocations belong to the measurement and
  // not to the frame.
  AllocCount::watch(false);
  s.allocations = AllocCount::total() - a0;
  cold_.flush();
  auto t2 = std::chrono::steady_clock::now();
  replayPhase();
  s.replay = since(t2);
  size_t bytes = size_t(surface_->pitch) * size_t(surface_->h);
  // Sized before the flush and the clock, so that neither growing the buffer nor touching its new
  // pages counts as part of the copy.
  floorCopy_.resize(bytes);
  cold_.flush();
  auto t3 = std::chrono::steady_clock::now();
  std::memcpy(floorCopy_.data(), surface_->pixels, bytes);
  s.floor = since(t3);
  cold_.flush();
  auto t4 = std::chrono::steady_clock::now();
  plainPhase();
  s.plain = since(t4);
  // Only now, because the plain drawing above still needed the list.
  list_.clear();
  return s;
}

void FrameMeter::plainPhase() {
  // Made at first use, with a surface of its own, so that the main picture stays intact for the
  // comparisons.
  if (!plainDrawer_) {
    plainSurface_ = makeSurface();
    plainRenderer_ = SDL_CreateSoftwareRenderer(plainSurface_);
    if (!plainRenderer_) throw Error(std::string("no software renderer: ") + SDL_GetError());
    plainDrawer_ = std::make_unique<SdlDrawer>(plainRenderer_, HeadlessDisplay::Options{}.smoothScaling, false);
  }
  plainDrawer_->draw(list_, kHeight);
  SDL_RenderFlush(plainRenderer_);
}

uint64_t FrameMeter::plainDifference() {
  nextRoundIfDue();
  frameworkPhase();
  drawingPhase();
  plainPhase();
  const auto* fast = static_cast<const uint32_t*>(surface_->pixels);
  const auto* plain = static_cast<const uint32_t*>(plainSurface_->pixels);
  uint64_t differ = 0;
  // Compares whole 32-bit pixels, alpha included, and each unequal pair adds one.
  for (size_t i = 0; i < size_t(kWidth) * kHeight; ++i) differ += fast[i] != plain[i];
  list_.clear();
  return differ;
}

namespace {
// The list with its layers undone: each element inside takes the layers' alphas itself.
void fadeOneByOne(const DrawList& from, DrawList& to) {
  to.clear();
  const auto& commands = from.commands();
  std::vector<float> scale(from.vertices().size(), 1);
  float alpha = 1;
  std::vector<float> outer;
  for (const DrawCommand& c : commands) {
    if (c.step == DrawStep::BeginLayer) {
      // Nested layers multiply: 128 inside 128 gives 0.502 * 0.502, about 0.252. The stack keeps
      // the outer value for EndLayer to restore.
      outer.push_back(alpha);
      alpha *= c.layerAlpha / 255.0f;
    } else if (c.step == DrawStep::EndLayer && !outer.empty()) {
      alpha = outer.back();
      outer.pop_back();
    }
    for (uint32_t i = 0; i < c.indexCount; ++i) scale[size_t(from.indices()[c.firstIndex + i])] = alpha;
  }
  for (size_t v = 0; v < scale.size(); ++v) {
    // All vertices are added in their old order, before any mesh, so the old indices still fit. An
    // alpha of 200 in a layer of 128 becomes 100.4, rounded to 100.
    DrawVertex dv = from.vertices()[v];
    dv.color.a = uint8_t(std::lround(dv.color.a * scale[v]));
    to.vertex(dv);
  }
  for (const DrawCommand& c : commands) {
    if (c.step != DrawStep::Triangles || c.indexCount == 0) continue;
    if (c.clipped) to.pushClip(c.clip);
    to.beginMesh(c.texture);
    const int* idx = from.indices().data() + c.firstIndex;
    for (uint32_t i = 0; i + 3 <= c.indexCount; i += 3) to.triangle(0, idx[i], idx[i + 1], idx[i + 2]);
    if (c.clipped) to.popClip();
  }
}
}  // namespace

FrameMeter::LookDifference FrameMeter::lookDifference() {
  nextRoundIfDue();
  frameworkPhase();
  drawingPhase();
  plainPhase();  // keeps the plain drawer in step with the frames
  DrawList oneByOne;
  fadeOneByOne(list_, oneByOne);
  // Relies on plainPhase having run, since that is what creates plainDrawer_.
  plainDrawer_->draw(oneByOne, kHeight);
  SDL_RenderFlush(plainRenderer_);
  const auto* drawn = static_cast<const uint32_t*>(surface_->pixels);
  const auto* faded = static_cast<const uint32_t*>(plainSurface_->pixels);
  LookDifference d;
  for (size_t i = 0; i < size_t(kWidth) * kHeight; ++i) {
    int most = 0;
    // The shifts pick blue, green and red; the alpha byte is left out. A pixel counts only when a
    // channel is off by 2 or more, which allows for rounding, though largest also notes a gap of
    // 1.
    for (int shift : {0, 8, 16}) most = std::max(most, std::abs(int(drawn[i] >> shift & 255) - int(faded[i] >> shift & 255)));
    d.pixels += most > 1;
    d.largest = std::max(d.largest, most);
  }
  list_.clear();
  return d;
}

uint64_t FrameMeter::replayDifference() {
  nextRoundIfDue();
  frameworkPhase();
  drawingPhase();
  size_t bytes = size_t(surface_->pitch) * size_t(surface_->h);
  std::vector<uint8_t> drawn(static_cast<const uint8_t*>(surface_->pixels), static_cast<const uint8_t*>(surface_->pixels) + bytes);
  // Overwrites the picture after saving it, so that pixels the replay fails to draw show up as
  // differences instead of passing as left over from the drawing.
  std::memset(surface_->pixels, 0x5a, bytes);
  replayPhase();
  const auto* replayed = static_cast<const uint32_t*>(surface_->pixels);
  const auto* expected = reinterpret_cast<const uint32_t*>(drawn.data());
  uint64_t differ = 0;
  for (size_t i = 0; i < bytes / 4; ++i) differ += replayed[i] != expected[i];
  list_.clear();
  return differ;
}

}  // namespace gb::bench
