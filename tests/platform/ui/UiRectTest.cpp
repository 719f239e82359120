/*
 * Builds chains of nested rectangles under a canvas and checks where they land in screen pixels,
 * then goes the other way, from a screen point to local units. The first test is a table: each
 * case sets the screen size, builds its chain and compares the innermost rectangle and its pivot.
 * Size and tree must be in place before layout(), and the results are read after it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/UiRect.h"
#include "platform/ui/UiFixture.h"

namespace gb {
namespace {

// One rectangle in the tree, outermost first below the canvas.
struct Placement {
  Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f};
  Vec2 offsetMin, offsetMax;  // used when useOffsets
  Vec2 pos, size{100, 100};
  bool useOffsets = false;
  Vec2 scale{1, 1};
};

struct RectCase {
  const char* name;
  Vec2 screen;
  CanvasMode mode;
  std::vector<Placement> chain;
  // In screen pixels with y upwards, x and y being the lower left corner.
  RectF expectedRect;
  Vec2 expectedPivot;
};

class UiRectTest : public test::UiFixture {};

// The toast strip and its inset panel (fractions of the screen, offsets in pixels) and the
// share region at a canvas scale of 1.5 (units times 1.5 around the pivot).
TEST_F(UiRectTest, ScreenRectanglesAndPivots) {
  // On 1080 × 1920 the left edge is 0.2 × 1080 = 216, the bottom 0.15 × 1920 = 288 and the width
  // 0.6 × 1080 = 648.
  Placement strip{{0.2f, 0.15f}, {0.8f, 0.21f}, {0.5f, 0}, {0, 0}, {0, 0}, {}, {}, true};
  Placement inset{{0, 0}, {1, 1}, {0.5f, 0.5f}, {2, 2}, {-2, -2}, {}, {}, true};
  Placement label{{0, 0}, {1, 1}, {0.5f, 0.5f}, {5, 2}, {-5, -2}, {}, {}, true};
  // At scale 1.5 the pivot is (810 − 270, 1440 − 480) = (540, 960), and 400 × 300 units become 600
  // × 450 pixels around it.
  Placement region{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {}, {-180, -320}, {400, 300}};
  Placement wideRegion = region;
  // Doubling the width about the centred pivot moves the left edge from 240 to 540 − 600 = −60;
  // the pivot stays.
  wideRegion.scale = {2, 1};
  // On 1920 × 1080 the expected scale is 1080 / 1920 = 0.5625, so 100 units are 56.25 pixels,
  // ending at the window's corner.
  Placement corner{{1, 1}, {1, 1}, {1, 1}, {}, {}, {0, 0}, {100, 100}};
  Placement reference{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {}, {0, 0}, {1080, 1920}};

  const RectCase cases[] = {
      {"toast strip, 1080 × 1920", {1080, 1920}, CanvasMode::Overlay, {strip}, {216, 288, 648, 115.2f}, {540, 288}},
      {"toast strip, 720 × 1280", {720, 1280}, CanvasMode::Overlay, {strip}, {144, 192, 432, 76.8f}, {360, 192}},
      {"toast panel, 1080 × 1920", {1080, 1920}, CanvasMode::Overlay, {strip, inset}, {218, 290, 644, 111.2f}, {540, 345.6f}},
      {"toast label, 720 × 1280", {720, 1280}, CanvasMode::Overlay, {strip, label}, {149, 194, 422, 72.8f}, {360, 230.4f}},
      {"share region at scale 1.5", {1620, 2880}, CanvasMode::ScaleWithScreen, {region}, {240, 735, 600, 450}, {540, 960}},
      {"share region scaled (2, 1)", {1620, 2880}, CanvasMode::ScaleWithScreen, {wideRegion}, {-60, 735, 1200, 450}, {540, 960}},
      {"landscape: canvas spans the window", {1920, 1080}, CanvasMode::ScaleWithScreen, {corner}, {1863.75f, 1023.75f, 56.25f, 56.25f}, {1920, 1080}},
      {"landscape: reference area centred", {1920, 1080}, CanvasMode::ScaleWithScreen, {reference}, {656.25f, 0, 607.5f, 1080}, {960, 540}},
  };
  for (const RectCase& c : cases) {
    SCOPED_TRACE(c.name);
    setScreen(c.screen.x, c.screen.y);
    Node* top = canvas(c.mode);
    Node* n = top;
    for (const Placement& p : c.chain) {
      // Each rectangle becomes the parent of the next, so n ends as the innermost one, the one
      // measured.
      n = scene->createNode("r", n);
      RectTransform& r = n->rect();
      r.anchorMin = p.anchorMin;
      r.anchorMax = p.anchorMax;
      r.pivot = p.pivot;
      if (p.useOffsets) {
        r.anchoredPosition = {};
        n->setOffsets(p.offsetMin, p.offsetMax);
      } else {
        r.anchoredPosition = p.pos;
        r.sizeDelta = p.size;
      }
      n->setLocalScale({p.scale.x, p.scale.y, 1});
    }
    layout();
    RectF got = UiRect::screenRect(*n);
    EXPECT_NEAR(got.x, c.expectedRect.x, 1e-3);
    EXPECT_NEAR(got.y, c.expectedRect.y, 1e-3);
    EXPECT_NEAR(got.width, c.expectedRect.width, 1e-3);
    EXPECT_NEAR(got.height, c.expectedRect.height, 1e-3);
    Vec2 pivot = UiRect::pivotOnScreen(*n);
    EXPECT_NEAR(pivot.x, c.expectedPivot.x, 1e-3);
    EXPECT_NEAR(pivot.y, c.expectedPivot.y, 1e-3);
    scene->destroy(top);
    frames(1);
  }
}

TEST_F(UiRectTest, ScreenPointToLocalHonoursRotationAndScale) {
  setScreen(1080, 1920);
  Node* c = canvas();
  Node* n = box(c, "turned", {100, 0}, {200, 100});
  n->setLocalEuler({0, 0, 90});
  n->setLocalScale({2, 1, 1});
  layout();
  // The pivot sits at (640, 960); the element's x axis points up the screen, twice as long.
  auto at = [&](Vec2 p) { return *UiRect::screenPointToLocal(*n, p); };
  Vec2 pivot = at({640, 960});
  EXPECT_NEAR(pivot.x, 0, 1e-3);
  EXPECT_NEAR(pivot.y, 0, 1e-3);
  Vec2 up = at({640, 1160});  // 200 pixels up: 100 units along x
  EXPECT_NEAR(up.x, 100, 1e-3);
  EXPECT_NEAR(up.y, 0, 1e-3);
  Vec2 left = at({590, 960});  // 50 pixels left: 50 units along y
  EXPECT_NEAR(left.x, 0, 1e-3);
  EXPECT_NEAR(left.y, 50, 1e-3);
  // 190 pixels up is 95 units along x, inside the half width of 100; without the scale it would be
  // outside.
  EXPECT_TRUE(UiRect::containsScreenPoint(*n, {640, 1150}));
  EXPECT_FALSE(UiRect::containsScreenPoint(*n, {740, 960}));  // right of a rectangle only 100 wide, now upright

  // A zero scale flattens the x axis, so no single local point matches a screen point and the
  // result is empty.
  n->setLocalScale({0, 1, 1});
  EXPECT_FALSE(UiRect::screenPointToLocal(*n, {640, 960}).has_value());
}

}  // namespace
}  // namespace gb
