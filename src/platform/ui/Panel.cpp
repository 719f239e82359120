/*
 * Works out what the panels at and above a node mean for it, by one walk from the node up to the
 * top that skips disabled and removed panels. Alphas multiply along the whole walk, while the two
 * switches end it at the first panel that is off.
 */
#include "platform/ui/Panel.h"

namespace gb {

GB_REGISTER_COMPONENT(Panel, Component) {
  t.field("alpha", &Panel::alpha);
  t.field("interactable", &Panel::interactable);
  t.field("blocksRaycasts", &Panel::blocksRaycasts);
  t.field("layered", &Panel::layered);
}

bool Panel::shown() const { return node().activeInHierarchy() && alpha == 1.0f; }

namespace {
template <class F>
void forPanelsAbove(const Node& n, F&& f) {
  for (const Node* p = &n; p; p = p->parent())
    for (auto& c : p->components())
      if (auto* panel = componentAs<Panel>(c.get()); panel && panel->enabled() && !panel->removed())
        if (!f(*panel)) return;
}
}  // namespace

float Panel::alphaAt(const Node& n) {
  float a = 1;
  forPanelsAbove(n, [&](const Panel& p) {
    a *= p.alpha;
    return true;
  });
  return a;
}

bool Panel::interactableAt(const Node& n) {
  bool ok = true;
  // The assigned value is also the signal to go on, so the first false stops the walk; with no
  // panel at all, ok stays true.
  forPanelsAbove(n, [&](const Panel& p) { return ok = p.interactable; });
  return ok;
}

bool Panel::blocksRaycastsAt(const Node& n) {
  bool ok = true;
  forPanelsAbove(n, [&](const Panel& p) { return ok = p.blocksRaycasts; });
  return ok;
}

}  // namespace gb
