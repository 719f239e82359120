/*
 * Positions the children of a node in a row, column or grid, and can size the node to suit them.
 * arrange reads the node's rectangle and works from its upper-left corner with y growing
 * downwards; place turns each result into anchors and offsets. preferredSize goes the other way,
 * from children to group size, and ContentSizeFitter applies it. Since arrange depends on the
 * node's current size, a fit has to come before it for the children to be aligned to the new size.
 */
#include "platform/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace gb {

GB_REGISTER_COMPONENT(LayoutGroup, Component) {
  t.field("padding", &LayoutGroup::padding);
  t.field("childAlignment", &LayoutGroup::childAlignment);
}

GB_REGISTER_COMPONENT(LinearLayoutGroup, LayoutGroup) {
  t.field("spacing", &LinearLayoutGroup::spacing);
  t.field("childControlWidth", &LinearLayoutGroup::childControlWidth);
  t.field("childControlHeight", &LinearLayoutGroup::childControlHeight);
  t.field("childForceExpandWidth", &LinearLayoutGroup::childForceExpandWidth);
  t.field("childForceExpandHeight", &LinearLayoutGroup::childForceExpandHeight);
}

GB_REGISTER_COMPONENT(HorizontalLayoutGroup, LinearLayoutGroup) {}
GB_REGISTER_COMPONENT(VerticalLayoutGroup, LinearLayoutGroup) {}

GB_REGISTER_COMPONENT(GridLayoutGroup, LayoutGroup) {
  t.field("cellSize", &GridLayoutGroup::cellSize);
  t.field("spacing", &GridLayoutGroup::spacing);
  t.field("constraint", &GridLayoutGroup::constraint);
  t.field("constraintCount", &GridLayoutGroup::constraintCount);
}

GB_REGISTER_COMPONENT(LayoutElement, Component) { t.field("ignoreLayout", &LayoutElement::ignoreLayout); }

GB_REGISTER_COMPONENT(ContentSizeFitter, Component) {
  t.field("fitWidth", &ContentSizeFitter::fitWidth);
  t.field("fitHeight", &ContentSizeFitter::fitHeight);
}

namespace {
// Indexed by GridConstraint, so the order must match; a new constraint also needs the loop bound
// and the error text in load changed.
const char* const kConstraints[] = {"Flexible", "FixedColumnCount", "FixedRowCount"};

float alignFactor(int a) { return float(a) * 0.5f; }  // 0 start, 0.5 centre, 1 end
}  // namespace

void FieldTraits<Padding>::load(Padding& f, const Value& v, LoadContext&) {
  float p[4];
  loadFloats(p, 4, v);
  f = {p[0], p[1], p[2], p[3]};
}

Value FieldTraits<Padding>::save(const Padding& f) {
  return Value(Value::Array{f.left, f.right, f.top, f.bottom});
}

void FieldTraits<GridConstraint>::load(GridConstraint& f, const Value& v, LoadContext&) {
  if (!v.isString()) failKind("a grid constraint", v);
  for (int i = 0; i < 3; ++i)
    if (v.asString() == kConstraints[i]) {
      f = GridConstraint(i);
      return;
    }
  throw Error("unknown grid constraint \"" + v.asString() + "\" (Flexible, FixedColumnCount, FixedRowCount)");
}

Value FieldTraits<GridConstraint>::save(const GridConstraint& f) { return Value(kConstraints[int(f)]); }

bool LayoutElement::ignores(const Node& child) {
  const LayoutElement* e = componentOf<LayoutElement>(child);
  return e && e->enabled() && !e->removed() && e->ignoreLayout;
}

namespace {
// Counting and indexing share this test. If they disagreed, activeChild could return null inside
// the arrange loops, which do not check for it.
bool placed(const Node& child) { return child.activeSelf() && !LayoutElement::ignores(child); }
}  // namespace

int LayoutGroup::activeChildCount() const {
  int n = 0;
  for (auto& c : node().children()) n += placed(*c);
  return n;
}

// The index goes down only on placed children. Each call walks from the first child, so the loops
// over all children take quadratic time.
Node* LayoutGroup::activeChild(int i) const {
  for (auto& c : node().children())
    if (placed(*c) && i-- == 0) return c.get();
  return nullptr;
}

void LayoutGroup::place(Node& child, Vec2 upperLeft, Vec2 size) {
  RectTransform r = std::as_const(child).rect();
  // With both anchors on the parent's upper-left corner, sizeDelta is the size itself.
  r.anchorMin = r.anchorMax = {0, 1};
  r.sizeDelta = size;
  // The child keeps its pivot, so the offset is to the pivot, with y negated because it grows
  // upwards here. Corner (10, 20), size (100, 40) and pivot (0.5, 0.5) give (60, -40).
  r.anchoredPosition = {upperLeft.x + r.pivot.x * size.x, -(upperLeft.y + (1 - r.pivot.y) * size.y)};
  child.setRect(r);
}

void LinearLayoutGroup::arrange() {
  int n = activeChildCount();
  if (n == 0) return;
  bool v = vertical();
  Vec2 size = node().rectSize();
  Vec2 inner{size.x - padding.left - padding.right, size.y - padding.top - padding.bottom};
  // From here on, main is the axis the children follow and cross the other one, so one calculation
  // serves rows and columns.
  float innerMain = v ? inner.y : inner.x, innerCross = v ? inner.x : inner.y;
  bool controlMain = v ? childControlHeight : childControlWidth;
  bool controlCross = v ? childControlWidth : childControlHeight;
  bool expandMain = v ? childForceExpandHeight : childForceExpandWidth;
  // The alignment value is read as a 3 by 3 table: 5 gives column 2 (end) and row 1 (centre).
  float mainAlign = alignFactor(v ? int(childAlignment) / 3 : int(childAlignment) % 3);
  float crossAlign = alignFactor(v ? int(childAlignment) % 3 : int(childAlignment) / 3);

  // An equal part of what the gaps leave: 320 with spacing 10 and three children gives 100 each.
  float share = (innerMain - spacing * float(n - 1)) / float(n);
  float total = spacing * float(n - 1);
  for (int i = 0; i < n; ++i) {
    Vec2 s = activeChild(i)->rectSize();
    total += controlMain ? share : (v ? s.y : s.x);
  }
  // Children that do not fit leave no extra space; they begin at the start edge and run past the
  // end.
  float extra = std::max(0.0f, innerMain - total);
  // With 300 available and three children of 60 without spacing, 120 is free. Expanding gives each
  // a slot of 100, so centred children start at 20, 120 and 220. Otherwise they stay together and
  // start at 60, 120 and 180.
  float slotExtra = expandMain && !controlMain ? extra / float(n) : 0;
  float pos = slotExtra > 0 ? 0 : extra * mainAlign;
  for (int i = 0; i < n; ++i) {
    Node* c = activeChild(i);
    Vec2 s = c->rectSize();
    float mainLen = controlMain ? share : (v ? s.y : s.x);
    float crossLen = controlCross ? innerCross : (v ? s.x : s.y);
    // This may be negative: a centred child larger than the group sticks out equally on both
    // sides.
    float crossPos = controlCross ? 0 : (innerCross - crossLen) * crossAlign;
    float mainPos = pos + slotExtra * mainAlign;
    Vec2 ul = v ? Vec2{padding.left + crossPos, padding.top + mainPos} : Vec2{padding.left + mainPos, padding.top + crossPos};
    place(*c, ul, v ? Vec2{crossLen, mainLen} : Vec2{mainLen, crossLen});
    pos += mainLen + slotExtra + spacing;
  }
}

// Adds the children's current lengths and the gaps along the main axis and takes the largest
// across it. Without children only the padding remains.
Vec2 LinearLayoutGroup::preferredSize() {
  bool v = vertical();
  int n = activeChildCount();
  float main = n > 0 ? spacing * float(n - 1) : 0, cross = 0;
  for (int i = 0; i < n; ++i) {
    Vec2 s = activeChild(i)->rectSize();
    main += v ? s.y : s.x;
    cross = std::max(cross, v ? s.x : s.y);
  }
  Vec2 p = v ? Vec2{cross, main} : Vec2{main, cross};
  return {p.x + padding.left + padding.right, p.y + padding.top + padding.bottom};
}

void GridLayoutGroup::gridShape(int count, int& columns, int& rows) const {
  // At least 1, because it is used as a divisor below.
  int k = std::max(1, constraintCount);
  if (constraint == GridConstraint::FixedColumnCount) {
    columns = k;
    // Rounds up: 7 children in 3 columns need 3 rows.
    rows = (count + k - 1) / k;
  } else if (constraint == GridConstraint::FixedRowCount) {
    rows = k;
    columns = (count + k - 1) / k;
  } else {
    float inner = node().rectSize().x - padding.left - padding.right;
    float step = cellSize.x + spacing.x;
    // The last column has no gap after it, so one spacing is added first: width 320, cells of 100
    // and spacing 10 give 330 / 110 = 3. The small addition keeps an exact fit from rounding down
    // to 2. A step of zero or less gives one column.
    columns = step > 0 ? std::max(1, int(std::floor((inner + spacing.x) / step + 1e-4f))) : 1;
    rows = (count + columns - 1) / columns;
  }
}

void GridLayoutGroup::arrange() {
  int n = activeChildCount();
  if (n == 0) return;
  int columns = 1, rows = 1;
  gridShape(n, columns, rows);
  // Cells fill rows left to right; the block of used cells is aligned inside the padding.
  int usedColumns = std::clamp(columns, 1, n), usedRows = std::max(1, std::min(rows, (n + usedColumns - 1) / usedColumns));
  Vec2 size = node().rectSize();
  Vec2 inner{size.x - padding.left - padding.right, size.y - padding.top - padding.bottom};
  // Only used cells count: two children in a grid of five columns are aligned as a block two wide.
  Vec2 block{float(usedColumns) * cellSize.x + float(usedColumns - 1) * spacing.x,
             float(usedRows) * cellSize.y + float(usedRows - 1) * spacing.y};
  Vec2 start{padding.left + (inner.x - block.x) * alignFactor(int(childAlignment) % 3),
             padding.top + (inner.y - block.y) * alignFactor(int(childAlignment) / 3)};
  for (int i = 0; i < n; ++i) {
    // Child 4 in three columns goes to column 1 of row 1.
    int col = i % usedColumns, row = i / usedColumns;
    place(*activeChild(i), {start.x + float(col) * (cellSize.x + spacing.x), start.y + float(row) * (cellSize.y + spacing.y)},
          cellSize);
  }
}

Vec2 GridLayoutGroup::preferredSize() {
  int n = activeChildCount();
  int columns = 1, rows = 0;
  if (n > 0) gridShape(n, columns, rows);
  // An empty grid still asks for the width of one cell but for no row height. A fixed row count
  // keeps all its rows in the height even when the children fill fewer.
  int usedColumns = std::clamp(columns, 1, std::max(1, n));
  return {padding.left + padding.right + float(usedColumns) * cellSize.x + float(usedColumns - 1) * spacing.x,
          padding.top + padding.bottom + (rows > 0 ? float(rows) * cellSize.y + float(rows - 1) * spacing.y : 0)};
}

void ContentSizeFitter::fit() {
  auto* group = componentOf<LayoutGroup>(node());
  // Without an enabled group there is nothing to measure, and the size stays unchanged.
  if (!group || !group->enabled()) return;
  Vec2 pref = group->preferredSize();
  Node& n = node();
  Vec2 sd = std::as_const(n).rect().sizeDelta;
  // Stretched anchors already give part of the size, so only the rest goes into sizeDelta. A width
  // of 300 with sizeDelta -20 means a span of 320; a preferred width of 250 then needs -70.
  Vec2 span = n.rectSize() - sd;  // what the anchors contribute
  if (fitWidth) sd.x = pref.x - span.x;
  if (fitHeight) sd.y = pref.y - span.y;
  n.setSizeDelta(sd);
}

}  // namespace gb
