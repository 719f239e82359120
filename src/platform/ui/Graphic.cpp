/*
 * Registers the scene fields of a graphic and multiplies its colour, tint and panel alpha into the
 * colour drawn.
 */
#include "platform/ui/Graphic.h"

namespace gb {

GB_REGISTER_COMPONENT(Graphic, Component) {
  t.field("color", &Graphic::color);
  t.field("raycastTarget", &Graphic::raycastTarget);
}

Rgba8 Graphic::drawColor(float alpha) const {
  return toRgba8({color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a * alpha});
}

}  // namespace gb
