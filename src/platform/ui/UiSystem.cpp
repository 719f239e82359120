#include "platform/ui/UiSystem.h"

#include <cstdlib>
#include <exception>
#include <string>

#include "platform/device/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Display.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Polyline.h"
#include "platform/ui/SceneOrder.h"
#include "platform/ui/ScreenOverlay.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextSizeGroup.h"
#include "platform/ui/UiRect.h"

namespace gb {
namespace {
Vec2 gScreen{1080, 1920};

bool usable(const Component& c) { return c.isActiveAndEnabled() && !c.removed(); }

void fitPass(Node& n) {
  if (!n.activeSelf()) return;
  for (size_t i = 0; i < n.childCount(); ++i) fitPass(*n.child(i));
  for (auto& c : n.components())
    if (auto* f = componentAs<ContentSizeFitter>(c.get()); f && usable(*f)) f->fit();
}

void arrangePass(Node& n) {
  if (!n.activeSelf()) return;
  for (auto& c : n.components())
    if (auto* g = componentAs<LayoutGroup>(c.get()); g && usable(*g)) g->arrange();
  for (size_t i = 0; i < n.childCount(); ++i) arrangePass(*n.child(i));
}

void matchPass(Node& n) {
  if (!n.activeSelf()) return;
  for (auto& c : n.components())
    if (auto* g = componentAs<TextSizeGroup>(c.get()); g && usable(*g)) g->match();
  for (size_t i = 0; i < n.childCount(); ++i) matchPass(*n.child(i));
}

// One thing that sorts by drawing layer and order: a scaled canvas or a polyline.
struct Layered {
  Canvas* canvas = nullptr;
  Polyline* line = nullptr;
  int layer = 0, order = 0;
  const Node& node() const { return canvas ? canvas->node() : line->node(); }
};

bool drawsBefore(const Layered& a, const Layered& b) {
  if (a.layer != b.layer) return a.layer < b.layer;
  if (a.order != b.order) return a.order < b.order;
  if ((a.canvas != nullptr) != (b.canvas != nullptr)) return a.canvas != nullptr;  // lines above canvases
  return precedesInScene(a.node(), b.node());
}

// An overlay that paints the whole screen hides every canvas: they need neither layout nor
// drawing, unless a capture waits for the app's layers.
bool coveredByOverlay() {
  if (Display::appLayersHeld()) return false;
  for (ScreenOverlay* o : ScreenOverlay::all())
    if (o->overlayVisible() && o->overlayCoversScreen()) return true;
  return false;
}

}  // namespace

Vec2 UiSystem::screenSize() { return gScreen; }
void UiSystem::setScreenSize(Vec2 pixels) { gScreen = pixels; }

void UiSystem::layout(Scene& scene) {
  for (Canvas* c : Canvas::drawOrder()) {
    if (c->node().scene() != &scene) continue;
    c->place(gScreen);
    fitPass(c->node());
    arrangePass(c->node());
    matchPass(c->node());  // after the rectangles are final
  }
  for (ScrollView* v : ScrollView::enabledViews())
    if (v->node().scene() == &scene) v->clampContent();
}

namespace {

void drawTree(Node& n, float alpha, DrawList& list) {
  if (!n.activeSelf()) return;
  bool layered = false;
  for (auto& c : n.components())
    if (auto* p = componentAs<Panel>(c.get()); p && p->enabled() && !p->removed()) {
      alpha *= p->alpha;
      layered = layered || p->layered;
    }
  if (alpha <= 0) return;
  uint8_t layerAlpha = toRgba8({1, 1, 1, alpha}).a;
  layered = layered && layerAlpha < 255;
  if (layered) {
    if (layerAlpha == 0) return;
    list.beginLayer(layerAlpha);
    alpha = 1;
  }
  for (auto& c : n.components()) {
    auto* g = componentAs<Graphic>(c.get());
    if (!g || !usable(*g)) continue;
    DrawContext ctx{list, alpha};
    try {
      g->populate(ctx);
      UiSystem::drawSucceeded(*g);
    } catch (const std::exception& e) {
      UiSystem::drawFailed(*g, e.what());
    }
  }
  bool clips = ScrollView::clippingAt(n) != nullptr;
  if (clips) list.pushClip(UiRect::screenRect(n));
  for (size_t i = 0; i < n.childCount(); ++i) drawTree(*n.child(i), alpha, list);
  if (clips) list.popClip();
  if (layered) list.endLayer();
}

void buildCanvases(Scene& scene, DrawList& list) {
  UiSystem::layout(scene);
  static std::vector<Layered> layered;
  layered.clear();
  const std::vector<Canvas*>& canvases = Canvas::drawOrder();
  for (Canvas* c : canvases)
    if (c->mode == CanvasMode::ScaleWithScreen && c->node().scene() == &scene)
      layered.push_back({c, nullptr, drawingLayer(c->sortingLayerName), c->sortingOrder});
  for (Polyline* l : Polyline::enabledLines())
    if (l->node().scene() == &scene)
      layered.push_back({nullptr, l, drawingLayer(l->sortingLayerName), l->sortingOrder});
  insertionSort(layered.data(), layered.size(), drawsBefore);
  for (const Layered& item : layered) {
    if (item.canvas) drawTree(item.canvas->node(), 1, list);
    else item.line->populate(list);
  }
  list.markAppLayersEnd();
  for (Canvas* c : canvases)
    if (c->mode == CanvasMode::Overlay && c->node().scene() == &scene) drawTree(c->node(), 1, list);
}

}  // namespace

void UiSystem::drawSucceeded(Graphic& g) { g.drawFailed_ = false; }

void UiSystem::drawFailed(Graphic& g, const char* what) {
  if (g.drawFailed_) return;
  g.drawFailed_ = true;
  Log::error(g.type().name + " on " + g.node().path() + " cannot be drawn: " + what);
}

namespace {
// The canvases' part of the last frame's list, and what it was made from. A frame in which
// nothing that the scene shows changed (Node::changeVersion) takes it as it is, once a list
// made again from the same scene has come out the same: a layout that moves what it laid out
// is made again until it holds still.
struct CanvasCache {
  DrawList list;
  const Scene* scene = nullptr;
  uint64_t version = 0;
  Vec2 screen;
  bool covered = false;
  bool made = false;     // list is of scene, version, screen and covered
  bool settled = false;  // made twice from that scene with the same result
};
CanvasCache& canvasCache() {
  static CanvasCache c;
  return c;
}
const bool kCacheResetWithScene = (Scene::addStaticReset([] { UiSystem::forgetLastFrame(); }), true);

bool checkingEveryFrame() {
  static const bool on = [] {
    const char* v = std::getenv("GB_CHECK_DRAW_LIST");
    return v && *v && std::string(v) != "0";
  }();
  return on;
}

void makeCanvases(Scene& scene, bool covered, DrawList& list) {
  list.clear();
  if (covered) list.markAppLayersEnd();
  else buildCanvases(scene, list);
}
}  // namespace

void UiSystem::forgetLastFrame() {
  CanvasCache& c = canvasCache();
  c.list.clear();
  c.made = c.settled = false;
  c.scene = nullptr;
}

void UiSystem::build(Scene& scene, DrawList& list) {
  CanvasCache& c = canvasCache();
  bool covered = coveredByOverlay();
  bool same = c.made && c.scene == &scene && c.version == Node::changeVersion() && c.screen == gScreen && c.covered == covered;
  if (same && c.settled) {
    if (checkingEveryFrame()) {
      makeCanvases(scene, covered, list);
      if (!list.sameAs(c.list)) {
        Log::error("the draw list kept from the last frame missed a change to the scene");
        std::abort();
      }
    }
  } else {
    makeCanvases(scene, covered, list);
    c.settled = same && list.sameAs(c.list);
    c.list = list;
    c.scene = &scene;
    c.version = Node::changeVersion();  // the layout's own moves included
    c.screen = gScreen;
    c.covered = covered;
    c.made = true;
  }
  list = c.list;
  for (ScreenOverlay* o : ScreenOverlay::all()) {
    if (!o->overlayVisible()) continue;
    try {
      o->drawOverlay(list, gScreen);
    } catch (const std::exception& e) {
      Log::error(std::string("screen overlay cannot be drawn: ") + e.what());
    }
  }
}

}  // namespace gb
