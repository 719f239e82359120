#include <optional>
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "platform/backend/headless/HeadlessDisplay.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/UiFixture.h"

// Counts the C++ heap allocations of the thread that asks, while it asks.
namespace {
thread_local bool tCounting = false;
thread_local size_t tAllocations = 0;
}  // namespace

void* operator new(std::size_t n) {
  if (tCounting) ++tAllocations;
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

}  // namespace
}  // namespace gb
