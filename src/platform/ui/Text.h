#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Graphic.h"

namespace gb {

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

// A text label: UTF-8 text with "\n" line breaks and word wrap inside its rectangle, "<b>…</b>"
// bold runs when richText is on, one of nine alignments. With bestFit the size is the largest in
// [minSize, maxSize] at which the text fits the rectangle (found by halving), else fontSize.
// Sizes are in interface units; the glyphs are rasterised at the pixel size on screen.
class Text : public Graphic {
  GB_COMPONENT(Text)
 public:
  std::string text;
  std::string font = "Arial.ttf";  // resource path
  int fontSize = 14;
  bool bestFit = false;
  int minSize = 10, maxSize = 40;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool richText = true;
  bool wrap = true;              // break lines at the rectangle's width
  bool alignByGeometry = false;  // align the glyphs' outlines instead of the line boxes
  float lineSpacing = 1;         // multiple of the font's line height

  Text();
  ~Text() override;
  void setText(std::string t) {
    text = std::move(t);
    Node::noteChange();
  }
  int resolvedSize();      // the size the label is drawn at (best fit applied); lays out if needed
  int ownSize();           // the size it would take without sizeLimit
  int sizeLimit = 0;       // above 0: drawn at most this size (set by a TextSizeGroup, not a scene field)
  Vec2 preferredSize();    // width of the longest line and height of all lines, unwrapped, units

  void populate(DrawContext& ctx) override;

  struct Layout;  // the laid-out runs, kept until anything they depend on changes

 private:
  const Layout& layout(float pixelScale);
  std::unique_ptr<Layout> layout_;
};

template <>
struct FieldTraits<TextAnchor> {
  static void load(TextAnchor& f, const Value& v, LoadContext&);  // "UpperLeft" … "LowerRight"
  static Value save(const TextAnchor& f);
  static void copy(TextAnchor& d, const TextAnchor& s, CopyContext&) { d = s; }
};

}  // namespace gb
