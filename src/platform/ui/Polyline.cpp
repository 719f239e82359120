/*
 * Keeps a list of the enabled lines and turns a line's points into triangles. The setters check
 * their arguments before they change a field and then call Node::noteChange. populate keeps no
 * mesh between calls: it reads the points, the transform and the panels' alphas afresh each time.
 */
#include "platform/ui/Polyline.h"

#include <algorithm>
#include <cmath>

#include "platform/device/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Panel.h"

namespace gb {

GB_REGISTER_COMPONENT(Polyline, Component) {
  t.field("positions", &Polyline::positions);
  t.field("width", &Polyline::width);
  t.field("color", &Polyline::color);
  t.field("sortingLayerName", &Polyline::sortingLayerName);
  t.field("sortingOrder", &Polyline::sortingOrder);
}

namespace {
std::vector<Polyline*>& lines() {
  static std::vector<Polyline*> v;
  return v;
}

void checkIndex(int i, int count) {
  if (i < 0 || i >= count)
    throw Error("polyline position " + std::to_string(i) + " is outside 0 to " + std::to_string(count - 1));
}
}  // namespace

void Polyline::onEnable() {
  lines().push_back(this);
  // The name is a public field and may hold anything, so an unknown one is only logged here,
  // whereas setSortingLayer refuses it.
  if (sortingLayerIndex(sortingLayerName) < 0)
    Log::error("Polyline on " + node().path() + ": unknown drawing layer \"" + sortingLayerName + "\"; drawn in Default");
}
void Polyline::onDisable() { std::erase(lines(), this); }

const std::vector<Polyline*>& Polyline::enabledLines() { return lines(); }

void Polyline::setPositionCount(int n) {
  if (n < 0) throw Error("a polyline cannot have " + std::to_string(n) + " positions");
  positions.resize(size_t(n));
  Node::noteChange();
}

void Polyline::setPosition(int i, Vec3 p) {
  checkIndex(i, positionCount());
  positions[size_t(i)] = p;
  Node::noteChange();
}

Vec3 Polyline::position(int i) const {
  checkIndex(i, positionCount());
  return positions[size_t(i)];
}

void Polyline::setSortingLayer(const std::string& name, int order) {
  if (sortingLayerIndex(name) < 0) throw Error("unknown drawing layer \"" + name + "\" (Default or UI)");
  sortingLayerName = name;
  sortingOrder = order;
  Node::noteChange();
}

void Polyline::populate(DrawList& list) const {
  if (positions.size() < 2 || width <= 0) return;
  Color c = color;
  c.a *= Panel::alphaAt(node());
  Rgba8 rgba = toRgba8(c);
  // A colour whose alpha comes to 0 in 8 bits would show nothing, so no mesh is begun.
  if (rgba.a == 0) return;
  Affine2 m = node().localToWorld();
  // The length of (m.a, m.b) serves as the scale for every direction: a width of 4 with (2, 0)
  // gives a half width of 4 * 0.5 * 2 = 4.
  float hw = width * 0.5f * std::hypot(m.a, m.b);
  // A quad per segment, and at each inner point two triangles that close the gaps of the bend.
  Vec2 prevNormal{};
  bool havePrev = false;
  Vec2 a = m.apply(positions[0].xy());
  for (size_t i = 1; i < positions.size(); ++i) {
    Vec2 b = m.apply(positions[i].xy());
    Vec2 d = b - a;
    float len = std::hypot(d.x, d.y);
    // Too short a segment has no usable direction and would divide by nearly 0. a and prevNormal
    // stay as they are, so the next segment starts from the last point kept and no gap opens.
    if (len < 1e-6f) continue;
    // The direction turned a quarter to the left and scaled to the half width: d = (3, 4) has
    // length 5, and with hw = 2 gives (-1.6, 1.2).
    Vec2 nrm{-d.y / len * hw, d.x / len * hw};
    uint32_t base = list.beginMesh(nullptr);
    list.vertex({a - nrm, rgba, {}});
    list.vertex({b - nrm, rgba, {}});
    list.vertex({b + nrm, rgba, {}});
    list.vertex({a + nrm, rgba, {}});
    list.triangle(base, 0, 1, 2);
    list.triangle(base, 0, 2, 3);
    // One triangle lies on each side of the joint; drawing both spares finding out which way the
    // line bends.
    if (havePrev) {
      uint32_t j = list.beginMesh(nullptr);
      list.vertex({a, rgba, {}});
      list.vertex({a + prevNormal, rgba, {}});
      list.vertex({a + nrm, rgba, {}});
      list.vertex({a - prevNormal, rgba, {}});
      list.vertex({a - nrm, rgba, {}});
      list.triangle(j, 0, 1, 2);
      list.triangle(j, 0, 3, 4);
    }
    prevNormal = nrm;
    havePrev = true;
    a = b;
  }
}

}  // namespace gb
