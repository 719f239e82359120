#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "helpers/ScratchFolder.h"
#include "platform/backend/Png.h"
#include "platform/backend/headless/HeadlessDisplay.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Polyline.h"
#include "platform/ui/ScreenOverlay.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFixture.h"

namespace gb {
namespace {

constexpr Rgba8 kBlack{0, 0, 0, 255}, kWhite{255, 255, 255, 255}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255};

// A 30 × 30 texture: a 10-pixel red frame around a green centre.
SpritePtr framedSprite(SpriteOptions options = {}) {
  RgbaImage img(30, 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) img.setPixel(x, y, x < 10 || x >= 20 || y < 10 || y >= 20 ? kRed : kGreen);
  if (!options.border) options.border = SpriteBorder{10, 10, 10, 10};
  return Sprite::create(std::make_shared<const Texture>(std::move(img)), "framed", options);
}

// A 200 × 200 headless screen at one pixel per unit; the canvas centre is (100, 100).
class HeadlessDisplayTest : public test::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    display = std::make_unique<HeadlessDisplay>(HeadlessDisplay::Options{200, 200});
    display->attach(scene.get());
    root = canvas(CanvasMode::Overlay);
  }
  void TearDown() override {
    display.reset();
    UiFixture::TearDown();
  }
  Rgba8 at(int x, int y) { return display->readPixels({float(x), float(y), 1, 1}).pixel(0, 0); }
  void redraw() { display->drawNow(); }
  static void expectNear(Rgba8 got, Rgba8 want, int tolerance = 2) {
    EXPECT_NEAR(got.r, want.r, tolerance);
    EXPECT_NEAR(got.g, want.g, tolerance);
    EXPECT_NEAR(got.b, want.b, tolerance);
    EXPECT_NEAR(got.a, want.a, tolerance);
  }

  std::unique_ptr<HeadlessDisplay> display;
  Node* root;
};

TEST_F(HeadlessDisplayTest, PanelAlphaBlendsEverythingBelowIt) {
  Node* group = box(root, "group", {0, 0}, {200, 200});
  Panel* outer = group->addComponent<Panel>();
  outer->alpha = 0.5f;
  image(group, "plain", {-50, 0}, {100, 200});
  Node* inner = box(group, "inner", {50, 0}, {100, 200});
  inner->addComponent<Panel>()->alpha = 0.5f;
  image(inner, "nested", {0, 0}, {100, 200});
  redraw();
  expectNear(at(50, 100), {128, 128, 128, 255});
  expectNear(at(150, 100), {64, 64, 64, 255});  // nested panels multiply

  outer->alpha = 0;
  redraw();
  expectNear(at(50, 100), kBlack);
  EXPECT_FALSE(outer->shown());
  outer->alpha = 1;
  EXPECT_TRUE(outer->shown());
  group->setActive(false);
  EXPECT_FALSE(outer->shown());
  redraw();
  expectNear(at(50, 100), kBlack);  // an inactive subtree is not drawn
}

TEST_F(HeadlessDisplayTest, RadialFillCoversItsShareFromTheOrigin) {
  Image* img = image(root, "dial", {0, 0}, {100, 100});  // 50..150 on both axes
  img->imageType = ImageType::Filled;
  img->fillMethod = FillMethod::Radial360;
  img->fillOrigin = FillOrigin::Bottom;
  img->fillAmount = 0.25f;
  struct Case {
    const char* name;
    bool clockwise;
    float amount;
    bool lowerLeft, upperLeft, upperRight, lowerRight;
  } cases[] = {
      {"a quarter clockwise from the bottom: lower left", true, 0.25f, true, false, false, false},
      {"a quarter counter-clockwise: lower right", false, 0.25f, false, false, false, true},
      {"three quarters clockwise", true, 0.75f, true, true, true, false},
      {"nothing", true, 0, false, false, false, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    img->fillClockwise = c.clockwise;
    img->fillAmount = c.amount;
    redraw();
    auto expect = [&](int x, int y, bool filled) { expectNear(at(x, y), filled ? kWhite : kBlack); };
    expect(75, 75, c.lowerLeft);
    expect(75, 125, c.upperLeft);
    expect(125, 125, c.upperRight);
    expect(125, 75, c.lowerRight);
  }
  // Horizontal from the right: the right 30 %.
  img->fillMethod = FillMethod::Horizontal;
  img->fillOrigin = FillOrigin::Right;
  img->fillAmount = 0.3f;
  redraw();
  expectNear(at(140, 100), kWhite);
  expectNear(at(110, 100), kBlack);
}

TEST_F(HeadlessDisplayTest, NineSlicedImageKeepsItsBorders) {
  Image* img = image(root, "frame", {0, 0}, {150, 60});  // x 25..175, y 70..130
  img->sprite = framedSprite();
  img->imageType = ImageType::Sliced;
  redraw();
  expectNear(at(30, 100), kRed);     // 5 units in: the border, at its own size
  expectNear(at(40, 100), kGreen);   // 15 units in: the stretched centre
  expectNear(at(170, 100), kRed);
  expectNear(at(100, 75), kRed);
  expectNear(at(100, 85), kGreen);

  img->imageType = ImageType::Simple;  // stretched as a whole, the border grows with it
  redraw();
  expectNear(at(40, 100), kRed);

  // An atlas cell: only the green centre of the texture.
  img->sprite = framedSprite({SpriteRect{10, 10, 10, 10}, SpriteBorder{}, true});
  redraw();
  expectNear(at(30, 100), kGreen);
}


// The nine pieces of a sliced image meet without a line of background between them, whatever the
// scale and the fractional position: what the interface's animations and landscape scaling do.
TEST_F(HeadlessDisplayTest, SlicedImageLeavesNoSeamsAtFractionalScales) {
  RgbaImage green(30, 30);
  green.fill(kGreen);
  Image* img = image(root, "button", {0, 0}, {130, 70});
  img->sprite = Sprite::create(std::make_shared<const Texture>(std::move(green)), "green", {std::nullopt, SpriteBorder{10, 10, 10, 10}, true});
  img->imageType = ImageType::Sliced;
  for (float scale : {0.3f, 0.37f, 0.5f, 0.5625f, 0.61f, 0.75f, 0.8333f, 0.97f, 1.0f, 1.13f, 1.37f})
    for (float offset : {0.0f, 0.25f, 0.5f, 0.71f}) {
      img->node().setLocalScale({scale, scale, 1});
      img->node().rect().anchoredPosition = {offset, offset * 0.6f};
      layout();
      redraw();
      RgbaImage screen = display->readPixels({0, 0, 200, 200});
      // The drawn rectangle, one pixel in from each edge (those may be partly covered).
      float halfW = 65 * scale, halfH = 35 * scale, cx = 100 + offset, cy = 100 + offset * 0.6f;
      int seams = 0;
      for (int y = int(std::ceil(cy - halfH)) + 1; y < int(std::floor(cy + halfH)) - 1; ++y)
        for (int x = int(std::ceil(cx - halfW)) + 1; x < int(std::floor(cx + halfW)) - 1; ++x)
          if (screen.pixelBottomLeft(x, y) != kGreen) ++seams;
      EXPECT_EQ(seams, 0) << "scale " << scale << ", offset " << offset;
    }
}
TEST_F(HeadlessDisplayTest, RotatedImageTurnsAboutItsPivot) {
  Image* bar = image(root, "bar", {0, 0}, {100, 20});
  redraw();
  expectNear(at(140, 100), kWhite);
  expectNear(at(100, 140), kBlack);
  bar->node().setLocalEuler({0, 0, 90});
  redraw();
  expectNear(at(140, 100), kBlack);
  expectNear(at(100, 140), kWhite);
  bar->node().setLocalEuler({0, 0, 45});
  redraw();
  expectNear(at(130, 130), kWhite);
  expectNear(at(130, 70), kBlack);

  // A picture turned a quarter: its left column (red) ends up at the bottom.
  RgbaImage img(2, 2);
  img.setPixel(0, 0, kRed);
  img.setPixel(0, 1, kRed);
  img.setPixel(1, 0, kGreen);
  img.setPixel(1, 1, kGreen);
  bar->sprite = Sprite::create(std::make_shared<const Texture>(std::move(img)), "halves");
  bar->node().rect().sizeDelta = {100, 100};
  bar->node().setLocalEuler({0, 0, 90});
  redraw();
  expectNear(at(100, 70), kRed, 40);
  expectNear(at(100, 130), kGreen, 40);
}

TEST_F(HeadlessDisplayTest, DrawingOrderFollowsCanvasesLayersAndSiblings) {
  Node* scaled = canvas(CanvasMode::ScaleWithScreen, 5, "Scaled");
  image(scaled, "red", {0, 0}, {2000, 2000}, {1, 0, 0, 1});
  image(root, "green", {0, 0}, {40, 40}, {0, 1, 0, 1});  // the overlay canvas: above any scaled one
  redraw();
  expectNear(at(100, 100), kGreen);
  expectNear(at(10, 10), kRed);

  // A line of the same layer and order as the scaled canvas draws above it, below the overlay.
  Polyline* line = scene->createNode("line", scaled)->addComponent<Polyline>();
  line->positions = {{-2000, 0, 0}, {2000, 0, 0}};  // across the middle of the screen
  line->width = 200;                                 // units: about 20 pixels at this scale
  line->color = {0, 0, 1, 1};
  line->setSortingLayer("Default", 5);
  redraw();
  expectNear(at(10, 100), {0, 0, 255, 255});
  expectNear(at(100, 100), kGreen);
  line->setSortingLayer("Default", 4);
  redraw();
  expectNear(at(10, 100), kRed);
  line->setSortingLayer("UI", 0);  // a higher layer wins over any order
  redraw();
  expectNear(at(10, 100), {0, 0, 255, 255});
  EXPECT_THROW(line->setSortingLayer("Nowhere", 0), Error);
}

TEST_F(HeadlessDisplayTest, TextDrawsCyrillicAndBoldWithTheStoreFont) {
  Text* t = box(root, "label", {0, 0}, {200, 100})->addComponent<Text>();
  t->text = "<b>Ж</b>";
  t->fontSize = 80;
  t->alignment = TextAnchor::MiddleCenter;
  redraw();
  int lit = 0;
  RgbaImage shot = display->readPixels({0, 0, 200, 200});
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) lit += shot.pixel(x, y).r > 128;
  EXPECT_GT(lit, 400);  // a large letter, not a missing glyph box
  RgbaImage left = display->readPixels({0, 0, 60, 200});
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 60; ++x) ASSERT_LT(left.pixel(x, y).r, 16) << "centred, so nothing at the left edge";

  Log::clear();
  t->font = "Missing.ttf";
  redraw();
  redraw();
  EXPECT_EQ(Log::lines().size(), 1u);  // one line for a label that cannot be drawn, not one a frame
  EXPECT_TRUE(Log::contains("Missing.ttf"));
}

TEST_F(HeadlessDisplayTest, ReadBackRoundsAndLeavesTheOffScreenPartTransparent) {
  image(root, "white", {0, 0}, {200, 200});
  RgbaImage r = display->readPixels({189.6f, 189.6f, 20.2f, 20.2f});  // 190..210 after rounding
  ASSERT_EQ(r.width(), 20);
  ASSERT_EQ(r.height(), 20);
  expectNear(r.pixelBottomLeft(0, 0), kWhite);
  expectNear(r.pixelBottomLeft(9, 9), kWhite);
  EXPECT_EQ(r.pixelBottomLeft(10, 0), (Rgba8{0, 0, 0, 0}));
  EXPECT_EQ(r.pixelBottomLeft(0, 10), (Rgba8{0, 0, 0, 0}));

  // The origin conversion: a red square in the lower-left corner reads at the bottom.
  image(root, "corner", {-90, -90}, {20, 20}, {1, 0, 0, 1});
  redraw();
  RgbaImage whole = display->readPixels({0, 0, 200, 200});
  expectNear(whole.pixelBottomLeft(5, 5), kRed);
  expectNear(whole.pixel(5, 5), kWhite);  // the top row of the picture is the top of the screen

  RgbaImage into(30, 30);
  readScreen({0, 0, 10, 10}, into, 5, 5);
  expectNear(into.pixelBottomLeft(5, 5), kRed);
  EXPECT_EQ(into.pixelBottomLeft(4, 4), (Rgba8{0, 0, 0, 0}));
}

// A full-screen ad: the app's layers are not built under it, but a read of them draws them.
class CoverAll : public ScreenOverlay {
 public:
  bool overlayVisible() const override { return true; }
  void drawOverlay(DrawList& list, Vec2 s) override { list.addRect({0, 0, s.x, s.y}, kBlack); }
  bool overlayPointer(PointerPhase, Vec2) override { return true; }
  bool overlayCoversScreen() const override { return true; }
};

TEST_F(HeadlessDisplayTest, TheAppsLayersAreReadUnderAnOverlayThatCoversTheScreen) {
  Node* app = canvas();
  Image* fill = image(app, "fill", {0, 0}, {0, 0}, {1, 0, 0, 1});
  fill->node().rect().anchorMin = {0, 0};
  fill->node().rect().anchorMax = {1, 1};
  CoverAll ad;
  frames(1);
  expectNear(at(100, 100), kBlack);
  ScreenPixels layers = readAppLayers({0, 0, 200, 200});
  expectNear(layers.toRgba().pixel(100, 100), kRed);
}

TEST_F(HeadlessDisplayTest, FramesAreDrawnOnlyWhenRead) {
  image(root, "white", {0, 0}, {50, 50});
  frames(5);
  EXPECT_EQ(display->framesDrawn(), 0u);
  at(100, 100);
  at(10, 10);
  EXPECT_EQ(display->framesDrawn(), 1u);  // two reads of one frame draw it once
  loop->onDraw = [&] { display->frame(); };
  frames(1);
  at(100, 100);
  EXPECT_EQ(display->framesDrawn(), 2u);
}

// The screenshot is encoded from the screen itself, its red and blue swapped for the encoder and
// back: red must stay red in the file and on the screen, after a failed write too.
TEST_F(HeadlessDisplayTest, ScreenshotIsAPngOfTheScreenAndLeavesTheScreenAsItWas) {
  image(root, "corner", {-90, 90}, {20, 20}, {1, 0, 0, 1});  // upper-left corner
  test::ScratchFolder folder;
  display->screenshot(folder.path() / "shot.png");
  std::ifstream in(folder.path() / "shot.png", std::ios::binary);
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  RgbaImage back = decodeImage(bytes, "shot.png");
  ASSERT_EQ(back.width(), 200);
  expectNear(back.pixel(5, 5), kRed);
  expectNear(back.pixel(100, 100), kBlack);
  expectNear(at(5, 195), kRed);
  EXPECT_THROW(display->screenshot(folder.path() / "no" / "such" / "folder.png"), Error);
  expectNear(at(5, 195), kRed);
  display->screenshot(folder.path() / "again.png");
  std::ifstream again(folder.path() / "again.png", std::ios::binary);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{std::istreambuf_iterator<char>(again), std::istreambuf_iterator<char>()}));
}

}  // namespace
}  // namespace gb
