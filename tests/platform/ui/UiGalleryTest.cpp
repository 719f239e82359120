#include <gtest/gtest.h>

#include "platform/backend/headless/HeadlessDisplay.h"
#include "platform/device/Log.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiFixture.h"
#include "platform/ui/UiRect.h"

namespace gb {
namespace {

// gallery.json shows every kind of element once, drawn headless at 540 × 960 into
// ui-gallery.png in the build folder, to be looked at.
class UiGalleryTest : public test::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    display = std::make_unique<HeadlessDisplay>(HeadlessDisplay::Options{540, 960});
    loop.reset();
    scene.reset();
    scene = SceneLoader::loadFile(GB_SOURCE_DIR "/tests/platform/ui/gallery.json");
    loop = std::make_unique<FrameLoop>(*scene);
    display->attach(scene.get());
    loop->onDraw = [this] { display->frame(); };
  }
  void TearDown() override {
    display.reset();
    UiFixture::TearDown();
  }
  Rgba8 centreOf(const char* path) {
    Vec2 p = UiRect::pivotOnScreen(*scene->find(path));
    return display->readPixels({p.x, p.y, 1, 1}).pixel(0, 0);
  }
  std::unique_ptr<HeadlessDisplay> display;
};

TEST_F(UiGalleryTest, DrawsEveryElementWithoutComplaint) {
  frames(2);
  display->screenshot(GB_BINARY_DIR "/ui-gallery.png");
  for (auto& line : Log::lines()) ADD_FAILURE() << line;

  Rgba8 toast = centreOf("/Toast/Frame/Panel");
  EXPECT_NEAR(toast.r, 77, 2);  // the toast's grey panel, on top of the canvas
  Rgba8 faded = display->readPixels({30, 110, 1, 1}).pixel(0, 0);  // white at alpha 0.5 over the background
  EXPECT_NEAR(faded.r, (255 + 0x1d) / 2, 2);
  EXPECT_NEAR(faded.b, (255 + 0x40) / 2, 2);
  Rgba8 check = centreOf("/Canvas/Switch/Check");
  EXPECT_EQ(check.g, 0xb6);  // the toggle is on: its checkmark shows

  // The slider's handle sits at 65 % of its track.
  RectF track = UiRect::screenRect(*scene->find("/Canvas/Pitch"));
  EXPECT_NEAR(UiRect::pivotOnScreen(*scene->find("/Canvas/Pitch/HandleArea/Handle")).x, track.x + 0.65f * track.width, 0.01);
}

}  // namespace
}  // namespace gb
