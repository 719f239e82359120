/*
 * Checks a line element in two steps: first its stored points as the count grows and shrinks, with
 * bad indices and counts throwing, then the geometry it emits once the canvas is laid out. The
 * second test fills a DrawList directly and measures the vertices, so no display is needed.
 */
#include <gtest/gtest.h>

#include "platform/ui/Polyline.h"
#include "platform/ui/UiFixture.h"

namespace gb {
namespace {

class PolylineTest : public test::UiFixture {};

TEST_F(PolylineTest, PositionCountGrowsWithZerosAndShrinksFromTheEnd) {
  auto* line = scene->createNode("line")->addComponent<Polyline>();
  line->setPositionCount(2);
  line->setPosition(1, {3, 4, 5});
  line->setPositionCount(4);
  EXPECT_EQ(line->position(1), (Vec3{3, 4, 5}));
  EXPECT_EQ(line->position(3), (Vec3{0, 0, 0}));
  line->setPositionCount(1);
  EXPECT_EQ(line->positionCount(), 1);
  // With one position left the only valid index is 0, so an index equal to the count already
  // throws.
  EXPECT_THROW(line->setPosition(1, {}), Error);
  EXPECT_THROW(line->position(-1), Error);
  EXPECT_THROW(line->setPositionCount(-1), Error);
}

TEST_F(PolylineTest, DrawsOneQuadPerSegmentInScreenPixels) {
  Node* c = canvas(CanvasMode::Overlay);
  auto* line = scene->createNode("line", c)->addComponent<Polyline>();
  line->positions = {{0, 0, 7}, {100, 0, 7}};  // z is carried, not drawn
  line->width = 10;
  layout();
  DrawList list;
  line->populate(list);
  // Two points make one segment: two triangles of three indices each.
  ASSERT_EQ(list.indices().size(), 6u);
  float minY = 1e9f, maxY = -1e9f, maxX = -1e9f;
  for (auto& v : list.vertices()) {
    minY = std::min(minY, v.position.y);
    maxY = std::max(maxY, v.position.y);
    maxX = std::max(maxX, v.position.x);
  }
  EXPECT_FLOAT_EQ(minY, 955);  // the canvas centre is (540, 960)
  EXPECT_FLOAT_EQ(maxY, 965);
  // The second point is 100 right of the centre: 540 + 100.
  EXPECT_FLOAT_EQ(maxX, 640);

  list.clear();
  line->positions = {{0, 0, 0}};
  line->populate(list);  // a single point draws nothing
  EXPECT_TRUE(list.indices().empty());
}

}  // namespace
}  // namespace gb
