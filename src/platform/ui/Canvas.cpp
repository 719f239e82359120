/*
 * Keeps the list of enabled canvases and derives from it which are roots, how they are placed and
 * in which order they draw. Canvases join the list in onEnable() and leave it in onDisable(), so
 * the static queries see enabled ones only. Whether a canvas is a root is worked out from its
 * ancestors at each call, not stored, so it follows changes in the tree.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <utility>

#include "platform/device/Log.h"
#include "platform/ui/SceneOrder.h"
#include "platform/ui/UiSystem.h"

namespace gb {
namespace {
std::vector<Canvas*>& enabledCanvases() {
  static std::vector<Canvas*> v;
  return v;
}
}  // namespace

GB_REGISTER_COMPONENT(Canvas, Component) {
  t.field("mode", &Canvas::mode);
  t.field("referenceResolution", &Canvas::referenceResolution);
  t.field("sortingLayerName", &Canvas::sortingLayerName);
  t.field("sortingOrder", &Canvas::sortingOrder);
}

int sortingLayerIndex(const std::string& name) {
  if (name == "Default") return 0;
  if (name == "UI") return 1;
  return -1;
}

// Turns the -1 of an unknown name into 0, so such a canvas sorts with Default, as the message in
// onEnable() says.
int drawingLayer(const std::string& name) { return std::max(0, sortingLayerIndex(name)); }

void FieldTraits<CanvasMode>::load(CanvasMode& f, const Value& v, LoadContext&) {
  if (!v.isString()) failKind("a canvas mode name", v);
  if (v.asString() == "ScaleWithScreen") f = CanvasMode::ScaleWithScreen;
  else if (v.asString() == "Overlay") f = CanvasMode::Overlay;
  else throw Error("unknown canvas mode \"" + v.asString() + "\" (ScaleWithScreen or Overlay)");
}

Value FieldTraits<CanvasMode>::save(const CanvasMode& f) {
  return Value(f == CanvasMode::Overlay ? "Overlay" : "ScaleWithScreen");
}

// Placed at once, so that its scale and rectangle already fit the screen before the next regular
// placement.
void Canvas::onEnable() {
  enabledCanvases().push_back(this);
  if (sortingLayerIndex(sortingLayerName) < 0)
    Log::error("Canvas on " + node().path() + ": unknown drawing layer \"" + sortingLayerName + "\"; drawn in Default");
  place(UiSystem::screenSize());
}

void Canvas::onDisable() { std::erase(enabledCanvases(), this); }

float Canvas::scaleFactor() const { return scaleFor(UiSystem::screenSize()); }

// The smaller ratio makes the whole reference area fit. For 1080x1920 on a 1536x2048 screen the
// ratios are 1.42 and 1.07, so 1.07 is used. The result is always above zero, because place()
// divides by it.
float Canvas::scaleFor(Vec2 screen) const {
  if (mode == CanvasMode::Overlay) return 1;
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
  float s = std::min(screen.x / referenceResolution.x, screen.y / referenceResolution.y);
  return s > 0 ? s : 1;
}

// A disabled canvas above does not count, so disabling an outer canvas makes the one below it a
// root.
bool Canvas::isRoot() const {
  for (const Node* p = node().parent(); p; p = p->parent())
    if (auto* c = componentOf<Canvas>(*p); c && c->enabled()) return false;
  return true;
}

void Canvas::place(Vec2 screenSize) {
  if (!isRoot()) return;
  float s = scaleFor(screenSize);
  Node& n = node();
  RectTransform r = std::as_const(n).rect();
  r.anchorMin = r.anchorMax = r.pivot = {0.5f, 0.5f};
  // The rectangle covers the screen, not just the reference area: at 1536x2048 with scale 1.067 it
  // is 1440x1920 units.
  r.sizeDelta = {screenSize.x / s, screenSize.y / s};
  n.setRect(r);
  // The parent's world scale is divided out so that the node's world scale comes to s: under a
  // parent scaled by 2, s = 1.5 needs a local scale of 0.75. A parent scale of zero can't be
  // divided out, so s is used as it is.
  Vec2 parentScale = n.parent() ? n.parent()->worldScale() : Vec2{1, 1};
  n.setLocalEuler({0, 0, 0});
  n.setLocalScale({parentScale.x != 0 ? s / parentScale.x : s, parentScale.y != 0 ? s / parentScale.y : s, 1});
  n.setWorldPosition({screenSize.x * 0.5f, screenSize.y * 0.5f, n.worldPosition().z});
}

// The next call clears and refills the same vector, so a caller must not keep the reference across
// calls.
const std::vector<Canvas*>& Canvas::drawOrder() {
  static std::vector<Canvas*> order;
  order.clear();
  for (Canvas* c : enabledCanvases())
    if (c->isRoot()) order.push_back(c);
  insertionSort(order.data(), order.size(), [](const Canvas* a, const Canvas* b) {
    bool ao = a->mode == CanvasMode::Overlay, bo = b->mode == CanvasMode::Overlay;
    if (ao != bo) return bo;  // overlays after every scaled canvas
    // Overlays ignore their sorting layer. Among scaled canvases the layer outweighs the order:
    // "UI" with order 0 draws after "Default" with order 100.
    if (!ao) {
      int la = drawingLayer(a->sortingLayerName), lb = drawingLayer(b->sortingLayerName);
      if (la != lb) return la < lb;
    }
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return precedesInScene(a->node(), b->node());
  });
  return order;
}

Canvas* Canvas::firstActiveRoot() {
  Canvas* first = nullptr;
  for (Canvas* c : enabledCanvases())
    if (c->isRoot() && (!first || precedesInScene(c->node(), first->node()))) first = c;
  return first;
}

// The walk goes on to the top and keeps the last match, so nested canvases give the outermost
// enabled one.
Canvas* Canvas::rootOf(const Node& n) {
  Canvas* found = nullptr;
  for (const Node* p = &n; p; p = p->parent())
    if (auto* c = componentOf<Canvas>(*p); c && c->enabled()) found = c;
  return found;
}

}  // namespace gb
