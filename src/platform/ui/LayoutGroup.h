#pragma once
#include "platform/scene/Reflect.h"
#include "platform/ui/Text.h"

namespace gb {

struct Padding {
  float left = 0, right = 0, top = 0, bottom = 0;  // units
};

// Places the active children of its node every frame, before drawing. The children's anchors
// and pivot are set to the upper left; their rectangles are then moved (and sized, where the
// group controls the size) into the group's rectangle minus its padding.
class LayoutGroup : public Component {
  GB_COMPONENT(LayoutGroup)
 public:
  Padding padding;
  TextAnchor childAlignment = TextAnchor::UpperLeft;

  virtual void arrange() = 0;        // places the children now
  virtual Vec2 preferredSize() = 0;  // the size the children need, padding included

 protected:
  // The children it places: active ones that do not ignore the layout, in sibling order.
  int activeChildCount() const;
  Node* activeChild(int i) const;  // i-th placed child; nullptr past the end
  static void place(Node& child, Vec2 upperLeft, Vec2 size);  // upper-left corner in own units from the group's upper-left
};

// A row (horizontal) or a column (vertical), children in sibling order.
class LinearLayoutGroup : public LayoutGroup {
  GB_COMPONENT(LinearLayoutGroup)
 public:
  float spacing = 0;
  bool childControlWidth = false, childControlHeight = false;  // the group sets the child's size
  // Along the group's own axis: spread the free space between the children.
  bool childForceExpandWidth = false, childForceExpandHeight = false;

  void arrange() override;
  Vec2 preferredSize() override;
  virtual bool vertical() const = 0;
};

class HorizontalLayoutGroup : public LinearLayoutGroup {
  GB_COMPONENT(HorizontalLayoutGroup)
 public:
  bool vertical() const override { return false; }
};

class VerticalLayoutGroup : public LinearLayoutGroup {
  GB_COMPONENT(VerticalLayoutGroup)
 public:
  bool vertical() const override { return true; }
};

enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };

// Cells of one size, filled left to right and top to bottom.
class GridLayoutGroup : public LayoutGroup {
  GB_COMPONENT(GridLayoutGroup)
 public:
  Vec2 cellSize{100, 100};
  Vec2 spacing;
  GridConstraint constraint = GridConstraint::Flexible;
  int constraintCount = 2;

  void arrange() override;
  Vec2 preferredSize() override;

 private:
  void gridShape(int count, int& columns, int& rows) const;
};

// On a child of a layout group: with ignoreLayout, the group leaves the child where its own
// rectangle puts it (an overlay over a cell, say), and the child neither takes a place nor
// counts in the group's preferred size.
class LayoutElement : public Component {
  GB_COMPONENT(LayoutElement)
 public:
  bool ignoreLayout = false;

  static bool ignores(const Node& child);  // an enabled LayoutElement with ignoreLayout
};

// Resizes its node to the preferred size of the layout group on the same node, per axis.
class ContentSizeFitter : public Component {
  GB_COMPONENT(ContentSizeFitter)
 public:
  bool fitWidth = false, fitHeight = false;
  void fit();
};

template <>
struct FieldTraits<Padding> {
  static void load(Padding& f, const Value& v, LoadContext&);  // [left, right, top, bottom]
  static Value save(const Padding& f);
  static void copy(Padding& d, const Padding& s, CopyContext&) { d = s; }
};
template <>
struct FieldTraits<GridConstraint> {
  static void load(GridConstraint& f, const Value& v, LoadContext&);
  static Value save(const GridConstraint& f);
  static void copy(GridConstraint& d, const GridConstraint& s, CopyContext&) { d = s; }
};

}  // namespace gb
