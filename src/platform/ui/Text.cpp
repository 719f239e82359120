/*
 * Lays text out into runs, renders the runs to textures and adds these to the draw list as quads.
 * layout() caches in two steps: the block is rebuilt when a text setting or the box changes, the
 * textures also when the size on screen does, so scaling alone does not break lines anew.
 * populate() and resolvedSize() share that cache, while ownSize() and preferredSize() work from
 * the fields and leave it alone.
 */
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/TextEngine.h"
#include "platform/ui/TextLayout.h"

namespace gb {

GB_REGISTER_COMPONENT(Text, Graphic) {
  t.field("text", &Text::text);
  t.field("font", &Text::font);
  t.field("fontSize", &Text::fontSize);
  t.field("bestFit", &Text::bestFit);
  t.field("minSize", &Text::minSize);
  t.field("maxSize", &Text::maxSize);
  t.field("alignment", &Text::alignment);
  t.field("richText", &Text::richText);
  t.field("wrap", &Text::wrap);
  t.field("alignByGeometry", &Text::alignByGeometry);
  t.field("lineSpacing", &Text::lineSpacing);
}

namespace {
// Row by row: the index % 3 is the column and the index / 3 the row, so MiddleRight, at 5, gives
// column 2 and row 1.
const char* const kAnchors[] = {"UpperLeft",  "UpperCenter",  "UpperRight", "MiddleLeft", "MiddleCenter",
                                "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"};
constexpr int kMaxPixelSize = 512;

TextEngine& engine() {
  TextEngine* e = TextEngine::current();
  if (!e) throw Error("no text engine: texts need a drawing backend");
  return *e;
}
}  // namespace

void FieldTraits<TextAnchor>::load(TextAnchor& f, const Value& v, LoadContext&) {
  if (!v.isString()) failKind("an alignment name", v);
  for (int i = 0; i < 9; ++i)
    if (v.asString() == kAnchors[i]) {
      f = TextAnchor(i);
      return;
    }
  throw Error("unknown alignment \"" + v.asString() + "\" (UpperLeft, UpperCenter, ... LowerRight)");
}

Value FieldTraits<TextAnchor>::save(const TextAnchor& f) { return Value(kAnchors[int(f)]); }

// The laid-out block and the inputs it was made from; rebuilt only when one of them changes.
struct Text::Layout {
  std::string text, font;
  int fontSize = -1, minSize = 0, maxSize = 0, sizeLimit = 0;
  bool bestFit = false, richText = false, wrap = false, alignByGeometry = false;
  float lineSpacing = 0;
  TextAnchor alignment{};
  Vec2 box{-1, -1};
  TextBlock block;

  int pixelSize = 0;                  // the glyphs' size on screen
  std::vector<TexturePtr> textures;   // one per run
  std::vector<float> ascents;         // pixels, one per run

  // Whatever layout() reads from the Text for the block must be compared here, or a change to it
  // would leave the old block on screen.
  bool matches(const Text& t, Vec2 b) const {
    return fontSize == t.fontSize && minSize == t.minSize && maxSize == t.maxSize && sizeLimit == t.sizeLimit &&
           bestFit == t.bestFit &&
           richText == t.richText && wrap == t.wrap && alignByGeometry == t.alignByGeometry &&
           lineSpacing == t.lineSpacing && alignment == t.alignment && box == b && text == t.text && font == t.font;
  }
};

Text::Text() = default;
Text::~Text() = default;

const Text::Layout& Text::layout(float pixelScale) {
  if (!layout_) layout_ = std::make_unique<Layout>();
  Layout& L = *layout_;
  Vec2 box = node().rectSize();
  if (!L.matches(*this, box)) {
    L.text = text;
    L.font = font;
    L.fontSize = fontSize;
    L.minSize = minSize;
    L.maxSize = maxSize;
    L.sizeLimit = sizeLimit;
    L.bestFit = bestFit;
    L.richText = richText;
    L.wrap = wrap;
    L.alignByGeometry = alignByGeometry;
    L.lineSpacing = lineSpacing;
    L.alignment = alignment;
    L.box = box;
    TextSettings s{text, font, std::max(1, fontSize), richText, wrap, alignByGeometry, lineSpacing,
                   int(alignment) % 3, int(alignment) / 3};
    TextEngine& e = engine();
    // A positive sizeLimit lowers the upper bound, but not below minSize: for sizes 10 to 40, a
    // limit of 24 gives 10 to 24, and a limit of 8 gives 10 to 10.
    if (bestFit) s.size = bestFitSize(e, s, box, minSize, sizeLimit > 0 ? std::max(minSize, std::min(maxSize, sizeLimit)) : maxSize);
    else if (sizeLimit > 0) s.size = std::min(s.size, sizeLimit);
    L.fontSize = -1;  // half-made until the block is complete (an error leaves it stale)
    L.block = layoutText(e, s, box);
    L.fontSize = fontSize;
    // The clamped size below is at least 1, so 0 forces the textures to be rendered for the new
    // block.
    L.pixelSize = 0;
  }
  int px = std::clamp(int(std::lround(float(L.block.size) * pixelScale)), 1, kMaxPixelSize);
  if (px != L.pixelSize) {
    TextEngine& e = engine();
    // Stays 0 until the last run is rendered, so that after an error halfway the next call tries
    // again.
    L.pixelSize = 0;
    L.textures.clear();
    L.ascents.clear();
    for (auto& r : L.block.runs) {
      // An empty run still takes a slot, as populate() pairs runs, textures and ascents by index.
      L.textures.push_back(r.text.empty() ? nullptr : e.render(font, px, r.bold, r.text));
      L.ascents.push_back(e.metrics(font, px, r.bold).ascent);
    }
    L.pixelSize = px;
  }
  return L;
}

// The size in the node's own units, before scaling. It passes the same scale as populate(), so
// textures rendered here are reused for drawing.
int Text::resolvedSize() {
  Affine2 m = node().localToWorld();
  return layout(std::hypot(m.a, m.b)).block.size;
}

// The size without sizeLimit; with bestFit it is searched anew at each call.
int Text::ownSize() {
  if (!bestFit) return std::max(1, fontSize);
  TextSettings s{text, font, std::max(1, fontSize), richText, wrap, alignByGeometry, lineSpacing,
                 int(alignment) % 3, int(alignment) / 3};
  return bestFitSize(engine(), s, node().rectSize(), minSize, maxSize);
}

// Measured without wrapping in a box too large to matter, and at fontSize even when bestFit is on.
Vec2 Text::preferredSize() {
  TextSettings s{text, font, std::max(1, fontSize), richText, false, false, lineSpacing, 0, 0};
  return layoutText(engine(), s, {1e9f, 1e9f}).extent;
}

void Text::populate(DrawContext& ctx) {
  Rgba8 c = drawColor(ctx.alpha);
  if (c.a == 0 || text.empty()) return;
  Affine2 m = node().localToWorld();
  float pixelScale = std::hypot(m.a, m.b);
  if (pixelScale <= 0) return;
  const Layout& L = layout(pixelScale);
  Vec2 ll = node().rectLowerLeft();
  bool upright = m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0;
  // Textures are measured in screen pixels and the block in node units: at scale 1.5, 60 pixels
  // cover 40 units.
  float unitsPerPixel = 1.0f / pixelScale;
  for (size_t i = 0; i < L.block.runs.size(); ++i) {
    const TexturePtr& tex = L.textures[i];
    if (!tex) continue;
    const TextRun& r = L.block.runs[i];
    float w = float(tex->width()) * unitsPerPixel, h = float(tex->height()) * unitsPerPixel;
    Vec2 topLeft = ll + Vec2{r.x, r.baseline + L.ascents[i] * unitsPerPixel};
    Vec2 corners[4];
    if (upright) {
      // Whole screen pixels keep the glyphs sharp.
      Vec2 p = m.apply(topLeft);
      p = {std::round(p.x), std::round(p.y)};
      // The texture's own size, so that one texel covers one screen pixel.
      float sw = float(tex->width()), sh = float(tex->height());
      corners[0] = {p.x, p.y - sh};
      corners[1] = {p.x + sw, p.y - sh};
      corners[2] = {p.x + sw, p.y};
      corners[3] = p;
    } else {
      corners[0] = m.apply(topLeft + Vec2{0, -h});
      corners[1] = m.apply(topLeft + Vec2{w, -h});
      corners[2] = m.apply(topLeft + Vec2{w, 0});
      corners[3] = m.apply(topLeft);
    }
    const Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // addQuad() gets a bare pointer, and a later layout() may let go of the texture while the list
    // still needs it.
    ctx.list.keepAlive(tex);
    ctx.list.addQuad(tex.get(), corners, uvs, c);
  }
}

}  // namespace gb
