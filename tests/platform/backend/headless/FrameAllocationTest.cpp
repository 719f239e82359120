#include <optional>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "ads/AdsFixture.h"
#include "platform/backend/headless/HeadlessDisplay.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/UiFixture.h"

// Counts the C++ heap allocations of the thread that asks, while it asks, or of every thread.
namespace {
thread_local bool tCounting = false;
thread_local size_t tAllocations = 0;
std::atomic<bool> gCountingAll{false};
std::atomic<size_t> gAllAllocations{0};
}  // namespace

void* operator new(std::size_t n) {
  if (tCounting) ++tAllocations;
  if (gCountingAll.load(std::memory_order_relaxed)) gAllAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// The array forms reach these by default. GCC takes the free() of a replacement for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace gb {
namespace {

// The widget gallery drawn twice, so that the next frame is like the last.
class FrameAllocationTest : public test::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    display.emplace(HeadlessDisplay::Options{540, 960});
    loop.reset();
    scene.reset();
    scene = SceneLoader::loadFile(GB_SOURCE_DIR "/tests/platform/ui/gallery.json");
    display->attach(scene.get());
    display->drawNow();
    display->drawNow();
  }
  void TearDown() override {
    display.reset();
    UiFixture::TearDown();
  }

  std::optional<HeadlessDisplay> display;
};

TEST_F(FrameAllocationTest, AFrameLikeTheLastAllocatesNothing) {
  tAllocations = 0;
  tCounting = true;
  display->drawNow();
  tCounting = false;
  EXPECT_EQ(tAllocations, 0u);
}

// A capture's frame copies rows into words made when the capture was asked for, and its read
// shares them; the next capture takes the same words.
TEST_F(FrameAllocationTest, ACaptureFrameAllocatesNothing) {
  const RectF source{22, 32, 396, 496};
  for (int capture = 0; capture < 2; ++capture) {
    SCOPED_TRACE(capture);
    AppLayersHold hold;
    Display::setAppLayersArea({20, 30, 400, 500});
    tAllocations = 0;
    tCounting = true;
    display->drawNow();
    ScreenPixels read = display->readAppPixels(source);
    tCounting = false;
    EXPECT_EQ(tAllocations, 0u);
    EXPECT_EQ(read.height(), 496);
  }
}

// Ads that never fill: each unit's load fails after 1 s, is logged and tried again 3 s later,
// then 6 s, 12 s... Once the first failures and retries have made what they keep, later ones
// allocate nothing on any thread: the SDK's notifications, their posts to the main loop, the
// log lines, the retries' routines and loads.
class FailingAdsAllocationTest : public test::AdsFixture {
 protected:
  void untilReal(double t) {
    while (Time::realTime() + 1e-9 < t) frames(1);
  }
};

TEST_F(FailingAdsAllocationTest, FailedLoadsAndTheirRetriesAllocateNothing) {
  start(AdFill::Never, AdFill::Never);
  untilReal(4.5);  // failed at 1 s, tried again at 4 s
  const AdFormat formats[] = {AdFormat::Banner, AdFormat::Interstitial, AdFormat::RewardedVideo};
  int before[3];
  for (int f = 0; f < 3; ++f) before[f] = loadsOf(formats[f]);
  gAllAllocations = 0;
  gCountingAll = true;
  untilReal(24.5);  // failed at 5 s and 12 s, tried again at 11 s and 24 s
  gCountingAll = false;
  EXPECT_EQ(gAllAllocations.load(), 0u);
  for (int f = 0; f < 3; ++f) EXPECT_EQ(loadsOf(formats[f]), before[f] + 2) << f;
  EXPECT_TRUE(Log::contains("AdmobController: the rewarded video did not load (no fill); trying again in 12 s"));
}

}  // namespace
}  // namespace gb
