/*
 * Renders text to a texture and queues it as one quad at the texture's own size, so long text
 * overflows the box instead of shrinking.
 */
#include "platform/backend/OverlayDrawing.h"

#include "platform/ui/TextEngine.h"

namespace gb {

void drawCenteredText(DrawList& list, const std::string& text, const RectF& box, int size, bool bold, Rgba8 color) {
  TextEngine* engine = TextEngine::current();
  if (!engine || text.empty()) return;
  TexturePtr t = engine->render("Arial.ttf", size, bold, text);
  if (!t) return;
  // addQuad gets only a raw pointer, and `t` ends with this function.
  list.keepAlive(t);
  float w = float(t->width()), h = float(t->height());
  float x = box.x + (box.width - w) / 2, y = box.y + (box.height - h) / 2;
  const Vec2 corners[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
  const Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  list.addQuad(t.get(), corners, uvs, color);
}

}  // namespace gb
