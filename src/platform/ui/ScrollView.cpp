/*
 * Moves a content node within a viewport and keeps it inside its extent. Drags and wheel steps
 * both end in scrollBy, which shifts the content and then has clampContent pull it back if it went
 * too far. Extents and shifts are measured in the viewport's units; a shift then goes through
 * world space into the space of the content's parent before it is added to the anchored position.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <utility>

namespace gb {

GB_REGISTER_COMPONENT(ScrollView, Component) {
  t.field("content", &ScrollView::content);
  t.field("viewport", &ScrollView::viewport);
  t.field("vertical", &ScrollView::vertical);
  t.field("horizontal", &ScrollView::horizontal);
  t.field("wheelStep", &ScrollView::wheelStep);
}

namespace {
std::vector<ScrollView*>& views() {
  static std::vector<ScrollView*> v;
  return v;
}

struct Bounds {
  Vec2 min, max;
};

// The rectangle of `n` in the own units of `space` (both unrotated relative to each other).
Bounds boundsIn(const Node& n, const Node& space) {
  Affine2 toSpace = space.localToWorld().inverse() * n.localToWorld();
  Vec2 ll = n.rectLowerLeft(), size = n.rectSize();
  Vec2 a = toSpace.apply(ll), b = toSpace.apply(ll + size);
  return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
}

// How far the content must move along one axis to stay within its extent: a content smaller
// than the viewport sits at its start (top or left), a larger one covers the viewport.
float correction(float cMin, float cMax, float vMin, float vMax, bool startAtMax) {
  // Content that fits is pinned to one end: 10 to 60 in a viewport 0 to 100 moves by 40 with
  // startAtMax, else by -10. Larger content closes a gap at either end: -50 to 80 moves by 20, 20
  // to 250 by -20, and -50 to 250 stays.
  if (cMax - cMin <= vMax - vMin) return startAtMax ? vMax - cMax : vMin - cMin;
  if (cMax < vMax) return vMax - cMax;
  if (cMin > vMin) return vMin - cMin;
  return 0;
}
}  // namespace

void ScrollView::onEnable() { views().push_back(this); }
void ScrollView::onDisable() { std::erase(views(), this); }

const std::vector<ScrollView*>& ScrollView::enabledViews() { return views(); }

ScrollView* ScrollView::clippingAt(const Node& n) {
  // If several enabled views share a viewport, the one enabled first is returned.
  for (ScrollView* v : views())
    if (&v->viewportNode() == &n) return v;
  return nullptr;
}

Node& ScrollView::viewportNode() const { return viewport ? *viewport : node(); }

Vec2 ScrollView::normalizedPosition() const {
  Node* c = content.get();
  if (!c) return {0, 1};
  Node& vp = viewportNode();
  Bounds cb = boundsIn(*c, vp);
  Vec2 vll = vp.rectLowerLeft(), vsz = vp.rectSize();
  float spanX = (cb.max.x - cb.min.x) - vsz.x, spanY = (cb.max.y - cb.min.y) - vsz.y;
  float nx = spanX > 0 ? std::clamp((vll.x - cb.min.x) / spanX, 0.0f, 1.0f) : 0;
  // Measured from the top: content 300 high in a viewport 100 high has a span of 200, and with its
  // top 50 above the viewport's gives 1 - 50 / 200 = 0.75. Without a span the result is 1, the
  // same as without content.
  float ny = spanY > 0 ? std::clamp(1 - (cb.max.y - (vll.y + vsz.y)) / spanY, 0.0f, 1.0f) : 1;
  return {nx, ny};
}

void ScrollView::scrollBy(Vec2 units) {
  Node* c = content.get();
  if (!c) return;
  Node& vp = viewportNode();
  // An axis that is switched off takes no movement, here or in clampContent.
  Vec2 d{horizontal ? units.x : 0, vertical ? units.y : 0};
  Vec2 world = vp.localToWorld().applyVector(d);
  Vec2 inParent = c->parent() ? c->parent()->localToWorld().inverse().applyVector(world) : world;
  c->setAnchoredPosition(std::as_const(*c).rect().anchoredPosition + inParent);
  clampContent();
}

void ScrollView::clampContent() {
  Node* c = content.get();
  if (!c) return;
  Node& vp = viewportNode();
  Bounds cb = boundsIn(*c, vp);
  Vec2 vll = vp.rectLowerLeft(), vsz = vp.rectSize();
  Vec2 d{horizontal ? correction(cb.min.x, cb.max.x, vll.x, vll.x + vsz.x, false) : 0,
         vertical ? correction(cb.min.y, cb.max.y, vll.y, vll.y + vsz.y, true) : 0};
  // This runs each frame, so content already in place is not set again.
  if (d.x == 0 && d.y == 0) return;
  Vec2 world = vp.localToWorld().applyVector(d);
  Vec2 inParent = c->parent() ? c->parent()->localToWorld().inverse().applyVector(world) : world;
  c->setAnchoredPosition(std::as_const(*c).rect().anchoredPosition + inParent);
}

void ScrollView::drag(const PointerEvent& e) {
  Node& vp = viewportNode();
  // The movement is a difference and not a place, hence applyVector; dividing out the viewport's
  // scale keeps the content level with the pointer.
  Vec2 units = vp.localToWorld().inverse().applyVector(e.delta);
  scrollBy(units);
}

}  // namespace gb
