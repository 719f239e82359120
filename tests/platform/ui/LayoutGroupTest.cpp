/*
 * Builds a group with a few children, runs layout() and compares the screen rectangles with sums
 * done by hand. Screen y grows upwards, so a child placed lower has a smaller y. The settings are
 * plain fields that show at the next layout(), so a change is followed by one before positions are
 * read.
 */
#include <gtest/gtest.h>

#include "platform/ui/LayoutGroup.h"
#include "platform/ui/UiFixture.h"
#include "platform/ui/UiRect.h"

namespace gb {
namespace {

// A 600 × 400 group centred on the 1080 × 1920 screen: its upper-left corner is (240, 1160).
class LayoutGroupTest : public test::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    group = box(canvas(), "group", {0, 0}, {600, 400});
  }
  Node* child(Vec2 size) { return box(group, "c", {0, 0}, size); }
  static Vec2 upperLeft(const Node& n) {
    RectF r = UiRect::screenRect(n);
    return {r.x, r.top()};
  }
  Node* group;
};

TEST_F(LayoutGroupTest, RowPlacesActiveChildrenWithPaddingSpacingAndAlignment) {
  auto* row = group->addComponent<HorizontalLayoutGroup>();
  // Left 10, right 20, top 30, bottom 40: the inner box is 570 × 330 and starts at (250, 1130).
  row->padding = {10, 20, 30, 40};
  row->spacing = 5;
  Node* a = child({100, 50});
  Node* hidden = child({999, 50});
  hidden->setActive(false);
  Node* b = child({200, 80});
  layout();
  EXPECT_EQ(upperLeft(*a), (Vec2{250, 1130}));
  // 250 + 100 + 5: the inactive child between the two takes neither width nor a second spacing.
  EXPECT_EQ(upperLeft(*b), (Vec2{355, 1130}));

  row->childAlignment = TextAnchor::MiddleCenter;  // 305 wide in 570 × 330: centred
  layout();
  // (570 - 305) / 2 = 132.5 to the right; downwards (330 - 50) / 2 = 140 here and (330 - 80) / 2 =
  // 125 for b.
  EXPECT_EQ(upperLeft(*a), (Vec2{250 + 132.5f, 1130 - 140}));
  EXPECT_EQ(upperLeft(*b), (Vec2{355 + 132.5f, 1130 - 125}));

  row->childControlWidth = row->childControlHeight = true;  // equal shares of the inner box
  layout();
  // (570 - 5) / 2 = 282.5 each, whatever width the children had.
  EXPECT_EQ(a->rectSize(), (Vec2{282.5f, 330}));
  EXPECT_EQ(upperLeft(*b), (Vec2{250 + 287.5f, 1130}));
}

TEST_F(LayoutGroupTest, ColumnStacksDownwardsAndFitterSizesTheContent) {
  auto* column = group->addComponent<VerticalLayoutGroup>();
  column->spacing = 10;
  Node* a = child({100, 50});
  Node* b = child({300, 70});
  auto* fit = group->addComponent<ContentSizeFitter>();
  fit->fitHeight = true;
  layout();
  // 50 + 10 + 70 = 130; the width stays, as only fitHeight is set.
  EXPECT_EQ(group->rectSize(), (Vec2{600, 130}));
  // Read after the layout, because the fitter has changed the group's height and its upper edge
  // may have moved.
  Vec2 top = upperLeft(*group);
  EXPECT_EQ(upperLeft(*a), top);
  EXPECT_EQ(upperLeft(*b), (top + Vec2{0, -60}));
}

TEST_F(LayoutGroupTest, GridFillsRowsByConstraintAndAlignsTheUsedCells) {
  auto* grid = group->addComponent<GridLayoutGroup>();
  grid->cellSize = {100, 100};
  grid->spacing = {10, 20};
  Node* cells[5];
  for (auto*& c : cells) c = child({7, 7});
  layout();  // flexible: five columns of 110 fit in 600
  EXPECT_EQ(cells[4]->rectSize(), (Vec2{100, 100}));
  // Five columns need 5 × 100 + 4 × 10 = 540, six would need 650. The fifth cell is thus still in
  // the first row, 4 × 110 along.
  EXPECT_EQ(upperLeft(*cells[4]), (Vec2{240 + 440, 1160}));

  grid->constraint = GridConstraint::FixedColumnCount;
  grid->constraintCount = 2;
  grid->childAlignment = TextAnchor::UpperCenter;  // the 210-wide block is centred
  layout();
  // (600 - 210) / 2 = 195, and 240 + 195 = 435. Cells run row by row: the fourth is one step of
  // 110 right and 120 down, the fifth opens a third row.
  EXPECT_EQ(upperLeft(*cells[0]), (Vec2{435, 1160}));
  EXPECT_EQ(upperLeft(*cells[3]), (Vec2{545, 1040}));
  EXPECT_EQ(upperLeft(*cells[4]), (Vec2{435, 920}));
  EXPECT_EQ(grid->preferredSize(), (Vec2{210, 340}));
}

// An overlay among the cells keeps its own rectangle and takes no place; the others are placed
// as if it were not there, in a grid and in a fitted column alike.
TEST_F(LayoutGroupTest, ChildThatIgnoresTheLayoutKeepsItsRectangleAndTakesNoPlace) {
  auto* grid = group->addComponent<GridLayoutGroup>();
  grid->cellSize = {100, 100};
  grid->constraint = GridConstraint::FixedColumnCount;
  grid->constraintCount = 2;
  Node* first = child({7, 7});
  Node* overlay = box(group, "overlay", {50, -20}, {300, 120});
  overlay->addComponent<LayoutElement>()->ignoreLayout = true;
  Node* second = child({7, 7});
  // Taken before the layout, so that the comparison below shows the overlay was left where it
  // stood.
  RectF overlayRect = UiRect::screenRect(*overlay);
  layout();
  EXPECT_EQ(UiRect::screenRect(*overlay), overlayRect);
  EXPECT_EQ(upperLeft(*second), (Vec2{340, 1160}));
  EXPECT_EQ(grid->preferredSize(), (Vec2{200, 100}));
  EXPECT_EQ(upperLeft(*first), (Vec2{240, 1160}));

  overlay->getComponent<LayoutElement>()->ignoreLayout = false;  // now it is a cell like the others
  layout();
  EXPECT_EQ(upperLeft(*overlay), (Vec2{340, 1160}));
  // The overlay now fills the second column, which pushes this child to the next row, 100 lower.
  EXPECT_EQ(upperLeft(*second), (Vec2{240, 1060}));

  Node* list = box(canvas(), "list", {0, 0}, {600, 0});
  list->addComponent<VerticalLayoutGroup>();
  list->addComponent<ContentSizeFitter>()->fitHeight = true;
  Node* row = box(list, "row", {0, 0}, {600, 50});
  Node* cover = box(list, "cover", {0, 0}, {600, 500});
  cover->addComponent<LayoutElement>()->ignoreLayout = true;
  layout();
  // The row's 50 alone: the cover's 500 adds nothing to the fitted height.
  EXPECT_EQ(list->rectSize().y, 50);
  EXPECT_EQ(upperLeft(*row), upperLeft(*list));
  EXPECT_EQ(cover->rectSize(), (Vec2{600, 500}));
}

}  // namespace
}  // namespace gb
