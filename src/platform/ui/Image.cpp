/*
 * Draws a sprite or a plain rectangle as textured triangles and loads and saves the image settings
 * by name. populate works out the colour, fills a Mapper with the node's transform and the
 * sprite's texture range, and then chooses a routine by image type. The routines work in units
 * from the rectangle's lower-left corner and leave the step to screen and texture coordinates to
 * the Mapper.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "platform/device/Log.h"
#include "platform/ui/SceneOrder.h"

namespace gb {

GB_REGISTER_COMPONENT(Image, Graphic) {
  t.field("sprite", &Image::sprite);
  t.field("imageType", &Image::imageType);  // "type" names the component in scene files
  t.field("fillMethod", &Image::fillMethod);
  t.field("fillOrigin", &Image::fillOrigin);
  t.field("fillClockwise", &Image::fillClockwise);
  t.field("fillAmount", &Image::fillAmount);
}

namespace {

// The position of a name in the table becomes the enum value. Text that matches none throws an
// error listing the valid names and leaves the field as it was.
template <class E, size_t N>
void loadEnum(E& f, const Value& v, const char* what, const char* const (&names)[N]) {
  if (!v.isString()) failKind(what, v);
  for (size_t i = 0; i < N; ++i)
    if (v.asString() == names[i]) {
      f = E(i);
      return;
    }
  std::string all;
  for (auto* n : names) all += std::string(all.empty() ? "" : ", ") + n;
  throw Error("unknown " + std::string(what) + " \"" + v.asString() + "\" (" + all + ")");
}

// These tables are indexed by enum value for loading, saving and messages, so their order must
// match the enums in Image.h.
const char* const kTypes[] = {"Simple", "Sliced", "Filled"};
const char* const kMethods[] = {"Horizontal", "Vertical", "Radial360"};
const char* const kOrigins[] = {"Bottom", "Right", "Top", "Left"};

// Maps points of the rectangle (from its lower-left corner, units) to the screen and to the
// sprite's texture coordinates.
struct Mapper {
  Affine2 toScreen;
  Vec2 lowerLeft, size;
  float u0, v0, u1, v1;

  Vec2 screen(Vec2 p) const { return toScreen.apply(lowerLeft + p); }
  Vec2 uvAt(Vec2 p) const {
    // A rectangle without width or height would divide by zero; the fraction is then 0.
    float fx = size.x != 0 ? p.x / size.x : 0, fy = size.y != 0 ? p.y / size.y : 0;
    return {lerp(u0, u1, fx), lerp(v0, v1, fy)};
  }
};

void quad(DrawList& list, const Texture* tex, const Mapper& m, Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, Rgba8 c) {
  // Empty or inverted pieces are dropped. sliced counts on this when a border is zero or the
  // middle has no room.
  if (p1.x <= p0.x || p1.y <= p0.y) return;
  const Vec2 corners[4] = {m.screen(p0), m.screen({p1.x, p0.y}), m.screen(p1), m.screen({p0.x, p1.y})};
  const Vec2 uvs[4] = {uv0, {uv1.x, uv0.y}, uv1, {uv0.x, uv1.y}};
  list.addQuad(tex, corners, uvs, c);
}

void sliced(DrawList& list, const Sprite& s, const Mapper& m, Rgba8 c) {
  SpriteBorder b = s.border();
  float tw = float(s.texture()->width()), th = float(s.texture()->height());
  // Borders larger than the rectangle shrink in proportion, as far as they must.
  float kx = b.left + b.right > m.size.x && b.left + b.right > 0 ? m.size.x / (b.left + b.right) : 1;
  // With borders of 30 and 50 in a width of 40, the factor is 0.5: they become 15 and 25, and the
  // middle column is empty.
  float ky = b.bottom + b.top > m.size.y && b.bottom + b.top > 0 ? m.size.y / (b.bottom + b.top) : 1;
  const float xs[4] = {0, b.left * kx, m.size.x - b.right * kx, m.size.x};
  const float ys[4] = {0, b.bottom * ky, m.size.y - b.top * ky, m.size.y};
  // The texture cuts use the unshrunk borders, so a shrunk border shows its whole artwork squeezed
  // rather than cut off.
  const float us[4] = {m.u0, m.u0 + b.left / tw, m.u1 - b.right / tw, m.u1};
  const float vs[4] = {m.v0, m.v0 + b.bottom / th, m.v1 - b.top / th, m.v1};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      quad(list, s.texture().get(), m, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]}, {us[i + 1], vs[j + 1]}, c);
}

// A point on the border of the square [-1, 1]² in the direction `degrees`.
Vec2 squareBorder(float degrees) {
  float r = degrees * 0.017453292519943295f;
  float dx = std::cos(r), dy = std::sin(r);
  // Dividing by the larger part moves the point out to the square's edge: 45 degrees gives (1, 1).
  // The larger part is at least about 0.7, so the division is sound.
  float k = 1.0f / std::max(std::fabs(dx), std::fabs(dy));
  return {dx * k, dy * k};
}

void radial(DrawList& list, const Texture* tex, const Mapper& m, float startDeg, bool clockwise, float amount, Rgba8 c) {
  float sweep = amount * 360.0f;
  // The fan runs from the start direction through the corners it passes to the end direction.
  float angles[6];
  int n = 0;
  angles[n++] = 0;
  float corner[4];
  int cn = 0;
  for (int k = 0; k < 4; ++k) {
    float ca = 45.0f + 90.0f * float(k);
    float d = clockwise ? startDeg - ca : ca - startDeg;
    // fmod keeps the sign, so the second pass is needed to bring a negative distance into 0 to
    // 360: -45 becomes 315.
    d = std::fmod(std::fmod(d, 360.0f) + 360.0f, 360.0f);
    // Starting at the top, clockwise, with amount 0.5, the sweep is 180 and the corners lie at 45,
    // 315, 225 and 135. Only 45 and 135 are kept, giving the fan 0, 45, 135, 180. Four corners
    // plus both ends is the most there can be, which fits angles.
    if (d > 0 && d < sweep) corner[cn++] = d;
  }
  // The corners were found in a fixed order; the fan needs them in the order of the sweep, or its
  // triangles would overlap.
  insertionSort(corner, size_t(cn), [](float x, float y) { return x < y; });
  for (int i = 0; i < cn; ++i) angles[n++] = corner[i];
  angles[n++] = sweep;
  // Angles are measured on a square that is then stretched, so 45 degrees meets the rectangle's
  // corner whatever its proportions.
  auto at = [&](float along) {
    Vec2 q = squareBorder(clockwise ? startDeg - along : startDeg + along);
    return Vec2{(q.x + 1) * 0.5f * m.size.x, (q.y + 1) * 0.5f * m.size.y};
  };
  uint32_t base = list.beginMesh(tex);
  Vec2 centre = m.size * 0.5f;
  // The centre must be the first vertex, since the triangles below refer to it as 0 and to the
  // border points from 1 on.
  list.vertex({m.screen(centre), c, m.uvAt(centre)});
  for (int i = 0; i < n; ++i) {
    Vec2 p = at(angles[i]);
    list.vertex({m.screen(p), c, m.uvAt(p)});
  }
  for (int i = 1; i < n; ++i) list.triangle(base, 0, i, i + 1);
}

}  // namespace

void FieldTraits<ImageType>::load(ImageType& f, const Value& v, LoadContext&) { loadEnum(f, v, "image type", kTypes); }
Value FieldTraits<ImageType>::save(const ImageType& f) { return Value(kTypes[int(f)]); }
void FieldTraits<FillMethod>::load(FillMethod& f, const Value& v, LoadContext&) { loadEnum(f, v, "fill method", kMethods); }
Value FieldTraits<FillMethod>::save(const FillMethod& f) { return Value(kMethods[int(f)]); }
void FieldTraits<FillOrigin>::load(FillOrigin& f, const Value& v, LoadContext&) { loadEnum(f, v, "fill origin", kOrigins); }
Value FieldTraits<FillOrigin>::save(const FillOrigin& f) { return Value(kOrigins[int(f)]); }

void Image::onCreate() {
  // Only logs; the field stays as it is. populate treats an origin other than Right as left in a
  // horizontal fill, and one other than Top as bottom in a vertical one.
  bool horizontal = fillOrigin == FillOrigin::Left || fillOrigin == FillOrigin::Right;
  if (imageType == ImageType::Filled && fillMethod != FillMethod::Radial360 &&
      horizontal != (fillMethod == FillMethod::Horizontal))
    Log::error("Image on " + node().path() + ": the fill origin " + kOrigins[int(fillOrigin)] + " does not suit the " +
               kMethods[int(fillMethod)] + " fill; it fills from the " +
               (fillMethod == FillMethod::Horizontal ? "left" : "bottom"));
}

void Image::setFillAmount(float a) {
  fillAmount = std::clamp(a, 0.0f, 1.0f);
  Node::noteChange();
}

void Image::setNativeSize() {
  if (sprite) node().setSizeDelta(sprite->size());
}

void Image::populate(DrawContext& ctx) {
  Rgba8 c = drawColor(ctx.alpha);
  if (c.a == 0) return;
  const Node& n = node();
  // The texture range 0 to 1 stands when there is no sprite; tex then stays null.
  Mapper m{n.localToWorld(), n.rectLowerLeft(), n.rectSize(), 0, 0, 1, 1};
  const Texture* tex = nullptr;
  if (sprite) {
    tex = sprite->texture().get();
    // The quads are given only a bare texture pointer, so the list is handed the owning one as
    // well.
    ctx.list.keepAlive(sprite->texture());
    SpriteRect r = sprite->rect();
    float tw = float(tex->width()), th = float(tex->height());
    // Pixels become fractions of the texture: x 64 and width 32 in a texture 256 wide give 0.25 to
    // 0.375.
    m.u0 = r.x / tw;
    m.v0 = r.y / th;
    m.u1 = (r.x + r.width) / tw;
    m.v1 = (r.y + r.height) / th;
  }
  Vec2 full = m.size;
  switch (imageType) {
    case ImageType::Sliced:
      if (sprite && sprite->border().any()) return sliced(ctx.list, *sprite, m, c);
      return quad(ctx.list, tex, m, {0, 0}, full, {m.u0, m.v0}, {m.u1, m.v1}, c);
    case ImageType::Filled: {
      // Clamped again because the field is public and can be loaded from a scene without passing
      // through setFillAmount.
      float a = std::clamp(fillAmount, 0.0f, 1.0f);
      if (a <= 0) return;
      if (fillMethod == FillMethod::Radial360) {
        // Degrees counter-clockwise from the right, indexed by FillOrigin.
        static constexpr float kStart[] = {-90, 0, 90, 180};  // Bottom, Right, Top, Left
        return radial(ctx.list, tex, m, kStart[int(fillOrigin)], fillClockwise, a, c);
      }
      Vec2 p0{0, 0}, p1 = full;
      if (fillMethod == FillMethod::Horizontal) {
        // With a width of 200 and an amount of 0.25, Right draws from 150 to 200 and Left from 0
        // to 50.
        if (fillOrigin == FillOrigin::Right) p0.x = full.x * (1 - a);
        else p1.x = full.x * a;
      } else {
        if (fillOrigin == FillOrigin::Top) p0.y = full.y * (1 - a);
        else p1.y = full.y * a;
      }
      // Taking the texture coordinates at the cut corners crops the sprite instead of squeezing it
      // into the filled part.
      return quad(ctx.list, tex, m, p0, p1, m.uvAt(p0), m.uvAt(p1), c);
    }
    case ImageType::Simple:
      return quad(ctx.list, tex, m, {0, 0}, full, {m.u0, m.v0}, {m.u1, m.v1}, c);
  }
}

}  // namespace gb
