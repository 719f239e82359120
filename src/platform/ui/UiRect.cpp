/*
 * Works out screen positions by carrying a node's lower-left corner and size through its
 * local-to-world transform, and goes back from the screen through the inverse, recomputing both on
 * each call.
 */
#include "platform/ui/UiRect.h"

#include <algorithm>
#include <cmath>

namespace gb {

std::array<Vec2, 4> UiRect::screenCorners(const Node& n) {
  Affine2 m = n.localToWorld();
  Vec2 ll = n.rectLowerLeft(), size = n.rectSize();
  return {m.apply(ll), m.apply({ll.x + size.x, ll.y}), m.apply(ll + size), m.apply({ll.x, ll.y + size.y})};
}

RectF UiRect::screenRect(const Node& n) {
  auto c = screenCorners(n);
  float l = c[0].x, r = c[0].x, b = c[0].y, t = c[0].y;
  for (auto& p : c) {
    l = std::min(l, p.x);
    r = std::max(r, p.x);
    b = std::min(b, p.y);
    t = std::max(t, p.y);
  }
  return {l, b, r - l, t - b};
}

Vec2 UiRect::pivotOnScreen(const Node& n) { return n.localToWorld().apply({0, 0}); }

std::optional<Vec2> UiRect::screenPointToLocal(const Node& n, Vec2 screenPoint) {
  Affine2 m = n.localToWorld();
  float det = m.a * m.d - m.b * m.c;
  if (std::fabs(det) < 1e-12f) return std::nullopt;
  return m.inverse().apply(screenPoint);
}

bool UiRect::containsScreenPoint(const Node& n, Vec2 screenPoint) {
  auto local = screenPointToLocal(n, screenPoint);
  if (!local) return false;
  Vec2 ll = n.rectLowerLeft(), size = n.rectSize();
  // The left and bottom edges count as inside, the right and top ones do not: with ll.x 0 and
  // size.x 100, x 0 hits and x 100 misses, so rectangles that abut don't both claim a point.
  return local->x >= ll.x && local->y >= ll.y && local->x < ll.x + size.x && local->y < ll.y + size.y;
}

}  // namespace gb
