/*
 * Checks that a button takes presses only where its sprite has a visible pixel. Images lie on an
 * overlay canvas at one unit per pixel, all with the same lower-left corner. Points go either
 * through the event system, which also shows what an element beneath receives, or straight to the
 * component's own check. The textures are filled pixel by pixel, so it is known which texel lies
 * under each point.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "helpers/SceneFixture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "uifx/CustomShapeButton.h"

namespace gb {
namespace {

constexpr Rgba8 kOpaque{255, 255, 255, 255};
constexpr Vec2 kOrigin{200, 300};  // lower-left corner of every element on the screen

// Coordinates count from the lower-left corner. Pixels not listed keep the image's initial value,
// which the tests count on being transparent.
TexturePtr texture(int w, int h, const std::vector<std::pair<int, int>>& opaque, Rgba8 colour = kOpaque) {
  RgbaImage img(w, h);
  for (auto [x, y] : opaque) img.setPixelBottomLeft(x, y, colour);
  return std::make_shared<const Texture>(std::move(img));
}

// 64 × 64: opaque inside the inscribed circle, and one nearly transparent pixel in a corner.
SpritePtr circle() {
  RgbaImage img(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      if ((x - 31.5f) * (x - 31.5f) + (y - 31.5f) * (y - 31.5f) <= 32.f * 32.f)
        img.setPixelBottomLeft(x, y, kOpaque);
  // Drawn at 128 × 128, each texel covers 2 × 2 pixels, so this one lies under x from 2 to 4 and y
  // from 124 to 126.
  img.setPixelBottomLeft(1, 62, Rgba8{255, 255, 255, 1});
  return Sprite::create(std::make_shared<const Texture>(std::move(img)), "circle");
}

class CustomShapeButtonTest : public test::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    canvas = scene->createNode("Overlay");
    // Kept inactive while the mode is set, so that the canvas is already an overlay when it first
    // becomes active.
    canvas->setActive(false);
    canvas->addComponent<Canvas>()->mode = CanvasMode::Overlay;  // a unit per pixel
    canvas->setActive(true);
  }
  // Both anchors sit in the canvas corner, so positions count from there: a 128 × 128 element is
  // centred at (264, 364) and begins at kOrigin. Later elements lie over earlier ones, so the one
  // meant to be beneath must be made first. Without shaped the result is a plain image whose whole
  // rectangle hits.
  Image* element(const std::string& name, SpritePtr s, Vec2 size, ImageType type = ImageType::Simple,
                 bool shaped = true) {
    Node* n = scene->createNode(name, canvas);
    n->rect().anchorMin = n->rect().anchorMax = {0, 0};
    n->setSizeDelta(size);
    n->setAnchoredPosition(kOrigin + size * 0.5f);  // the pivot sits in the middle
    auto* img = n->addComponent<Image>();
    img->sprite = std::move(s);
    img->imageType = type;
    if (shaped) n->addComponent<CustomShapeButton>();
    return img;
  }
  // Asks the component alone, with p counted from the element's corner, so no other element can
  // decide the answer.
  static bool hit(Image* img, Vec2 p) {
    return img->getComponent<CustomShapeButton>()->isRaycastLocationValid(kOrigin + p);
  }

  Node* canvas = nullptr;
};

TEST_F(CustomShapeButtonTest, CircleTakesPressesInsideAndPassesCornersToTheElementBeneath) {
  Image* beneath = element("beneath", nullptr, {128, 128}, ImageType::Simple, false);
  Image* button = element("button", circle(), {128, 128});
  frames(1);
  EXPECT_EQ(EventSystem::raycast(kOrigin + Vec2{64, 64}), button);
  // Halved, (126, 2) is texel (63, 1) and (6, 6) is texel (3, 3). The latter is about 40 texels
  // from the centre, where the circle ends at 32.
  EXPECT_EQ(EventSystem::raycast(kOrigin + Vec2{126, 2}), beneath);
  EXPECT_EQ(EventSystem::raycast(kOrigin + Vec2{6, 6}), beneath);
  EXPECT_EQ(EventSystem::raycast(kOrigin + Vec2{3, 125}), button);  // alpha 1/255 is visible
  EXPECT_EQ(EventSystem::raycast(kOrigin + Vec2{5, 125}), beneath);
}

TEST_F(CustomShapeButtonTest, MapsThePointToTheTexelDrawnUnderIt) {
  // Nine-sliced: 60 pixels wide with borders of 20, opaque in columns 10, 30 and 50, drawn 120 wide.
  SpriteOptions slicedOptions;
  // At a width of 120 both borders keep their 20 pixels, and the 20 columns between them stretch
  // over 80, four pixels to a column.
  slicedOptions.border = SpriteBorder{20, 0, 20, 0};
  Image* sliced =
      element("sliced", Sprite::create(texture(60, 4, {{10, 1}, {30, 1}, {50, 1}}), "frame", slicedOptions),
              {120, 4}, ImageType::Sliced);
  // An atlas cell at (20, 10), 40 × 10, drawn at its own size; only texel (25, 12) is opaque.
  SpriteOptions cell;
  cell.rect = SpriteRect{20, 10, 40, 10};
  Image* atlas =
      element("atlas", Sprite::create(texture(80, 20, {{25, 12}, {5, 2}}), "atlas", cell), {40, 10});
  struct Case {
    Image* image;
    Vec2 point;
    bool hit;
  };
  const Case cases[] = {
      {sliced, {10.5f, 1.5f}, true},  // left border: column 10
      {sliced, {11.5f, 1.5f}, false},
      {sliced, {60.5f, 1.5f}, true},    // middle: 20 + 40.5 / 80 × 20 = column 30
      {sliced, {57.f, 1.5f}, false},    // column 29
      {sliced, {64.5f, 1.5f}, false},   // column 31
      {sliced, {110.5f, 1.5f}, true},   // right border: 60 − 9.5 = column 50
      {sliced, {108.5f, 1.5f}, false},  // column 48
      {atlas, {5.5f, 2.5f}, true},      // texel (25, 12), not (5, 2)
      {atlas, {6.5f, 2.5f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.image->node().name() + " at x " + std::to_string(c.point.x));
    EXPECT_EQ(hit(c.image, c.point), c.hit);
  }
}

TEST_F(CustomShapeButtonTest, UnreadableTextureLogsOnceThenTheWholeRectangleHits) {
  element("beneath", nullptr, {64, 64}, ImageType::Simple, false);
  SpriteOptions locked;
  locked.readable = false;
  // The texture is wholly transparent, so the hits below can come only from the rectangle and not
  // from the shape.
  Image* button = element("button", Sprite::create(texture(64, 64, {}), "locked", locked), {64, 64});
  frames(1);
  // The first query finds the texture unreadable and misses; from the second on the shape no
  // longer counts. The component itself stays until the frame ends, hence the frame before the
  // check for null.
  EXPECT_NE(EventSystem::raycast(kOrigin + Vec2{32, 32}), button);
  EXPECT_EQ(EventSystem::raycast(kOrigin + Vec2{32, 32}), button);
  frames(1);
  EXPECT_EQ(button->getComponent<CustomShapeButton>(), nullptr);
  EXPECT_EQ(EventSystem::raycast(kOrigin + Vec2{2, 2}), button);
  auto lines = Log::lines();
  EXPECT_EQ(
      std::count_if(lines.begin(), lines.end(),
                    [](const std::string& l) {
                      return l.find(
                                 "Mask texture not readable, set your sprite to Texture Type 'Advanced' and "
                                 "check 'Read/Write Enabled'") != std::string::npos;
                    }),
      1);
}

TEST_F(CustomShapeButtonTest, ImageWithoutSpriteFailsTheQuery) {
  Image* button = element("button", nullptr, {64, 64});
  frames(1);
  // Asked directly, the component lets its error through; the event system below catches the same
  // error and carries on.
  EXPECT_THROW(hit(button, {32, 32}), Error);
  EXPECT_EQ(EventSystem::raycast(kOrigin + Vec2{32, 32}), nullptr);  // logged, and no hit
}

}  // namespace
}  // namespace gb
