/*
 * Turns pointer positions into down, up, click, drag and scroll calls on components. One
 * PointerState is shared by the calls: pointerDown stores either the overlay that claimed the
 * press or the press and drag handlers found above the hit graphic, and pointerMove and pointerUp
 * work from what was stored, not from what lies under the pointer now. Hit tests go through
 * raycast, which lays out the interface first and then searches the canvases in reverse draw
 * order. A handler may change the scene or the state while it runs, so the handlers are read again
 * between calls.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "platform/device/Log.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/HitTestFilter.h"
#include "platform/ui/Panel.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/ScreenOverlay.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"

namespace gb {
namespace {

struct PointerState {
  Vec2 position;
  Vec2 pressPosition;
  bool held = false;
  Ref<Component> press, drag;  // handlers of the current press
  bool dragging = false;       // the drag handler has begun
  bool pressEnded = false;     // the press handler got its pointer-up (a drag took over)
  ScreenOverlay* overlay = nullptr;  // an overlay that claimed the press
};

PointerState& state() {
  static PointerState s;
  return s;
}

// The comma expression registers the reset while statics are initialised; the constant exists only
// to give that call a place.
const bool kResetWithScene = (Scene::addStaticReset([] { EventSystem::reset(); }), true);

bool usable(const Component& c) { return c.isActiveAndEnabled() && !c.removed(); }

PointerHandler* handlerOf(Component* c) { return c ? dynamic_cast<PointerHandler*>(c) : nullptr; }

// The nearest component at or above n that takes presses (or drags, or wheel scrolls).
enum class Want { Press, Drag, Scroll };
// The first taker in component order wins on a node. Disabled or removed components are passed
// over, so the search can go on to the parents. Press and drag are looked up separately: a button
// inside a draggable view gives two different components.
Component* handlerAbove(Node* n, Want want) {
  for (; n; n = n->parent())
    for (auto& c : n->components()) {
      auto* h = dynamic_cast<PointerHandler*>(c.get());
      if (!h || !usable(*c)) continue;
      bool takes = want == Want::Press ? h->takesPress() : want == Want::Drag ? h->takesDrag() : h->takesScroll();
      if (takes) return c.get();
    }
  return nullptr;
}

// A null component or one that is no PointerHandler is ignored. Standard exceptions are logged
// here, so a failing handler does not stop the rest of the sequence, such as the end of a drag
// after a failed up.
template <class F>
void deliver(Component* c, const char* what, F&& f) {
  PointerHandler* h = handlerOf(c);
  if (!h) return;
  try {
    f(*h);
  } catch (const std::exception& e) {
    Log::error(std::string("pointer ") + what + " on " + c->node().path() + " failed: " + e.what());
  }
}

// Every usable filter on the node must accept the point; a node without filters accepts it.
bool filtersAccept(const Node& n, Vec2 p) {
  for (auto& c : n.components()) {
    auto* f = dynamic_cast<HitTestFilter*>(c.get());
    if (!f || !usable(*c)) continue;
    try {
      if (!f->isRaycastLocationValid(p)) return false;
    } catch (const std::exception& e) {
      Log::error("hit test filter on " + n.path() + " failed: " + e.what());
      return false;
    }
  }
  return true;
}

// Topmost first: later children above earlier ones, children above their parent.
Graphic* hitIn(const Node& n, Vec2 p) {
  if (!n.activeSelf()) return nullptr;
  // An enabled panel that blocks no raycasts takes its whole subtree out of the test, not just its
  // own node.
  for (auto& c : n.components())
    if (auto* panel = componentAs<Panel>(c.get()); panel && panel->enabled() && !panel->blocksRaycasts)
      return nullptr;
  // This must come before the children are tried, or content scrolled out of view could still be
  // touched. Without clipping, children are tried even when the point is outside this node's
  // rectangle.
  if (ScrollView::clippingAt(n) && !UiRect::containsScreenPoint(n, p)) return nullptr;
  for (size_t i = n.childCount(); i-- > 0;)
    if (Graphic* g = hitIn(*n.child(i), p)) return g;
  for (size_t i = n.components().size(); i-- > 0;) {
    auto* g = componentAs<Graphic>(n.components()[i].get());
    // The filters come last, so they are asked only about points inside the rectangle.
    if (g && usable(*g) && g->raycastTarget && UiRect::containsScreenPoint(n, p) && filtersAccept(n, p)) return g;
  }
  return nullptr;
}

PointerEvent eventAt(Vec2 p, Vec2 delta) { return {p, state().pressPosition, delta}; }

}  // namespace

Vec2 EventSystem::pointerPosition() { return state().position; }
bool EventSystem::pointerHeld() { return state().held; }

Graphic* EventSystem::raycast(Vec2 p) {
  Scene* scene = Scene::current();
  if (!scene) return nullptr;
  // The test reads rectangles, so they have to be brought up to date first.
  UiSystem::layout(*scene);
  const auto& order = Canvas::drawOrder();
  for (size_t i = order.size(); i-- > 0;)
    if (Graphic* g = hitIn(order[i]->node(), p)) return g;
  return nullptr;
}

Node* EventSystem::pressTargetAt(Vec2 p) {
  // Asks the overlays in the same order as pointerDown, but only whether they would take the
  // point, so nothing is delivered.
  for (auto it = ScreenOverlay::all().rbegin(); it != ScreenOverlay::all().rend(); ++it)
    if ((*it)->overlayVisible() && (*it)->overlayWouldTake(p)) return nullptr;
  Graphic* g = raycast(p);
  Component* h = g ? handlerAbove(&g->node(), Want::Press) : nullptr;
  return h ? &h->node() : nullptr;
}

Node* EventSystem::pressedNode() {
  Component* c = state().press.get();
  // Once a drag has taken over, the press handler has had its up and no longer counts as pressed.
  return c && !state().pressEnded ? &c->node() : nullptr;
}

void EventSystem::pointerDown(Vec2 p) {
  PointerState& s = state();
  if (s.held) pointerUp(s.position);  // a lost release: end the old press first
  s.position = s.pressPosition = p;
  s.held = true;
  s.dragging = s.pressEnded = false;
  s.press.reset();
  s.drag.reset();
  s.overlay = nullptr;
  const auto& overlays = ScreenOverlay::all();
  // The last overlay in the list is asked first. The one that returns true receives the moves and
  // the release too, and the scene sees nothing of this press.
  for (size_t i = overlays.size(); i-- > 0;) {
    ScreenOverlay* o = overlays[i];
    if (o->overlayVisible() && o->overlayPointer(PointerPhase::Down, p)) {
      s.overlay = o;
      return;
    }
  }
  Graphic* g = raycast(p);
  if (!g) return;
  s.press.reset(handlerAbove(&g->node(), Want::Press));
  // Both handlers are stored before the down call, so code run by that call already finds the
  // press through pressedNode.
  s.drag.reset(handlerAbove(&g->node(), Want::Drag));
  deliver(s.press.get(), "down", [&](PointerHandler& h) { h.pointerDown(eventAt(p, {})); });
}

void EventSystem::pointerMove(Vec2 p) {
  PointerState& s = state();
  Vec2 delta = p - s.position;
  s.position = p;
  if (!s.held) return;
  if (s.overlay) {
    // The overlay may have left the list since the press, so the pointer is looked up before it is
    // used.
    if (std::find(ScreenOverlay::all().begin(), ScreenOverlay::all().end(), s.overlay) != ScreenOverlay::all().end())
      s.overlay->overlayPointer(PointerPhase::Move, p);
    return;
  }
  Component* drag = s.drag.get();
  if (!drag) return;
  if (!s.dragging) {
    // A component that handles both press and drag starts dragging on the first move, without a
    // threshold, and keeps its press.
    if (drag != s.press.get()) {
      Vec2 moved = p - s.pressPosition;
      // The distance must exceed the threshold: a move of (6, 8) measures exactly 10 and does not
      // start the drag.
      if (std::hypot(moved.x, moved.y) <= kDragThreshold) return;
      // The drag handler above takes over: the press ends without a click.
      if (Component* press = s.press.get(); press && !s.pressEnded)
        deliver(press, "up", [&](PointerHandler& h) { h.pointerUp(eventAt(p, {})); });
      s.pressEnded = true;
      // The first drag step covers the whole way from the press. After two moves of (6, 0) it is
      // (12, 0), not (6, 0), so the content does not lag behind the pointer.
      delta = moved;
    }
    s.dragging = true;
    deliver(drag, "begin drag", [&](PointerHandler& h) { h.beginDrag(eventAt(p, {})); });
  }
  deliver(s.drag.get(), "drag", [&](PointerHandler& h) { h.drag(eventAt(p, delta)); });
}

void EventSystem::pointerUp(Vec2 p) {
  PointerState& s = state();
  if (!s.held) return;
  s.position = p;
  // Cleared before any handler runs, so pointerHeld is already false inside them and a nested
  // pointerUp returns at once.
  s.held = false;
  if (s.overlay) {
    ScreenOverlay* o = std::exchange(s.overlay, nullptr);
    if (std::find(ScreenOverlay::all().begin(), ScreenOverlay::all().end(), o) != ScreenOverlay::all().end())
      o->overlayPointer(PointerPhase::Up, p);
    return;
  }
  Component* press = s.press.get();
  if (press && !s.pressEnded) {
    deliver(press, "up", [&](PointerHandler& h) { h.pointerUp(eventAt(p, {})); });
    // A click needs the release to lead to the same press handler, though not to the same graphic:
    // a button's label and its background both count. The handler is checked again because its up
    // call may have removed it.
    Graphic* g = raycast(p);
    if (g && s.press.get() && handlerAbove(&g->node(), Want::Press) == s.press.get())
      deliver(s.press.get(), "click", [&](PointerHandler& h) { h.pointerClick(eventAt(p, {})); });
  }
  // The end of the drag comes after up and click; a component that is both handlers can receive
  // all three.
  if (s.dragging)
    deliver(s.drag.get(), "end drag", [&](PointerHandler& h) { h.endDrag(eventAt(p, {})); });
  s.press.reset();
  s.drag.reset();
  s.dragging = s.pressEnded = false;
}

// Neither reads nor changes the press state, so the wheel works during a press as well.
void EventSystem::scroll(Vec2 p, Vec2 amount) {
  Graphic* g = raycast(p);
  if (!g) return;
  deliver(handlerAbove(&g->node(), Want::Scroll), "scroll", [&](PointerHandler& h) { h.scroll(amount); });
}

// The handlers get no up or end drag; the stored position is forgotten too.
void EventSystem::reset() { state() = PointerState{}; }

}  // namespace gb
