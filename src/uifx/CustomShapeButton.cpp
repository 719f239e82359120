#include "uifx/CustomShapeButton.h"

#include <cmath>
#include <limits>
#include <string>

#include "platform/device/Log.h"
#include "platform/ui/UiRect.h"

namespace gb {

GB_REGISTER_COMPONENT(CustomShapeButton, Component) {
  t.field("_image", &CustomShapeButton::_image);
  t.field("_sprite", &CustomShapeButton::_sprite);
}

namespace {

constexpr const char* kNotReadable =
    "Mask texture not readable, set your sprite to Texture Type 'Advanced' and check 'Read/Write Enabled'";

// One axis of a nine-sliced image: the borders keep their pixel size, the middle stretches.
// p is measured from the rectangle's lower edge; lo and hi are the borders at either end.
float slicedAxis(float p, float size, float lo, float hi, float origin, float extent) {
  if (p < lo) return origin + p;
  if (p > size - hi) return origin + extent - (size - p);
  return lo + origin + (p - lo) / (size - lo - hi) * (extent - lo - hi);
}

int pixelIndex(float v) {
  // A rectangle squashed to its borders divides by zero; never turn that into an index.
  if (!std::isfinite(v) || v < float(std::numeric_limits<int>::min()) ||
      v >= float(std::numeric_limits<int>::max()))
    throw Error("the point maps to no texture pixel");
  return int(std::floor(v));
}

}  // namespace

void CustomShapeButton::onStart() { _image.reset(getComponent<Image>()); }

bool CustomShapeButton::isRaycastLocationValid(Vec2 sp) {
  if (removed()) return true;  // gone at the end of the frame: no filter any more
  // Input is hit-tested before the start phase: a button shown this frame has not started yet.
  if (!_image) _image.reset(getComponent<Image>());
  if (!_image) throw Error("CustomShapeButton on " + node().path() + " needs an Image");
  Image& img = *_image;
  _sprite = img.sprite;
  if (!_sprite) throw Error("the image on " + img.node().path() + " has no sprite");

  const Node& n = img.node();
  auto local = UiRect::screenPointToLocal(n, sp);
  if (!local) return false;
  Vec2 size = n.rectSize(), pivot = n.rect().pivot;
  float px = local->x + pivot.x * size.x, py = local->y + pivot.y * size.y;

  SpriteRect r = _sprite->rect();
  float x, y;
  if (img.imageType == ImageType::Sliced) {
    SpriteBorder b = _sprite->border();
    x = slicedAxis(px, size.x, b.left, b.right, r.x, r.width);
    y = slicedAxis(py, size.y, b.bottom, b.top, r.y, r.height);
  } else {
    x = r.x + r.width * px / size.x;
    y = r.y + r.height * py / size.y;
  }
  int ix = pixelIndex(x), iy = pixelIndex(y);
  try {
    return _sprite->shows(ix, iy);
  } catch (const TextureNotReadable&) {
    Log::error(kNotReadable);
    destroySelf();
    return false;
  }
}

}  // namespace gb
