#include "platform/ui/UiSystem.h"

#include <gtest/gtest.h>

#include "platform/ui/Display.h"
#include "platform/ui/ScreenOverlay.h"
#include "platform/ui/UiFixture.h"

namespace gb::test {
namespace {

// A full-screen ad as an SDK paints it: one opaque fill of the whole screen.
class Cover : public ScreenOverlay {
 public:
  bool covers = true;
  bool overlayVisible() const override { return true; }
  void drawOverlay(DrawList& list, Vec2 screen) override { list.addRect({0, 0, screen.x, screen.y}, {0, 0, 0, 255}); }
  bool overlayPointer(PointerPhase, Vec2) override { return true; }
  bool overlayCoversScreen() const override { return covers; }
};

class UiSystemTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    picture = image(canvas(), "Picture", {0, 0}, {100, 100});
  }
  Image* picture = nullptr;
  DrawList list;
};

TEST_F(UiSystemTest, UnderAnOverlayThatCoversTheScreenOnlyTheOverlaysAreBuilt) {
  struct Case {
    const char* name;
    bool covers, captureWaits;
    size_t vertices, appCommands;
  };
  for (Case c : {Case{"a banner-like overlay", false, false, 8, 1}, Case{"covered", true, false, 4, 0},
                 Case{"covered, a capture waits for the app's layers", true, true, 8, 1}}) {
    SCOPED_TRACE(c.name);
    Cover cover;
    cover.covers = c.covers;
    if (c.captureWaits) Display::holdAppLayers();
    UiSystem::build(*scene, list);
    if (c.captureWaits) Display::releaseAppLayers();
    EXPECT_EQ(list.vertices().size(), c.vertices);
    EXPECT_EQ(list.appLayersEnd(), c.appCommands);
  }
}

TEST_F(UiSystemTest, WhatChangedUnderTheCoverIsLaidOutInTheFirstFrameAfterIt) {
  {
    Cover cover;
    UiSystem::build(*scene, list);
    picture->node().rect().anchoredPosition = {200, 0};
    UiSystem::build(*scene, list);
  }
  UiSystem::build(*scene, list);
  ASSERT_EQ(list.vertices().size(), 4u);
  EXPECT_FLOAT_EQ(list.vertices()[0].position.x, 540 + 200 - 50);
}

}  // namespace
}  // namespace gb::test
