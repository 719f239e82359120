/*
 * Tints a graphic by state, where disabled goes before pressed and pressed before normal. Presses
 * and enabling apply the tint at once through applyTint, while onUpdate compares on each run and
 * so catches changed fields and panels. To spare onUpdate the walk up the tree, findAbove stores
 * the node's own graphic and the enabled panels until the structure version changes.
 */
#include "platform/ui/Selectable.h"

#include "platform/device/Log.h"
#include "platform/ui/Panel.h"

namespace gb {

GB_REGISTER_COMPONENT(Selectable, Component) {
  t.field("targetGraphic", &Selectable::targetGraphic);
  t.field("interactable", &Selectable::interactable);
  t.field("normalColor", &Selectable::normalColor);
  t.field("pressedColor", &Selectable::pressedColor);
  t.field("disabledColor", &Selectable::disabledColor);
}

bool Selectable::isInteractable() const { return interactable && Panel::interactableAt(node()); }

Graphic* Selectable::target() const {
  if (Graphic* g = targetGraphic.get()) return g;
  return componentOf<Graphic>(node());
}

// The stored pointers are not checked again, so this relies on the structure version changing
// whenever a component or panel stored here goes away or the nodes above change.
void Selectable::findAbove() {
  structureSeen_ = Component::structureVersion();
  ownGraphic_ = componentOf<Graphic>(node());
  panelCount_ = 0;
  tooManyPanels_ = false;
  for (const Node* p = &node(); p && !tooManyPanels_; p = p->parent())
    for (auto& c : p->components())
      if (auto* panel = componentAs<Panel>(c.get()); panel && panel->enabled() && !panel->removed()) {
        if (panelCount_ == panels_.size()) {
          // panels_ has a fixed size. Once it is full the flag ends the outer loop as well, and
          // panelsInteractable then walks the tree instead of using a partial list.
          tooManyPanels_ = true;
          break;
        }
        panels_[panelCount_++] = panel;
      }
}

bool Selectable::panelsInteractable() const {
  if (tooManyPanels_) return Panel::interactableAt(node());
  for (size_t i = 0; i < panelCount_; ++i)
    if (!panels_[i]->interactable) return false;
  return true;
}

void Selectable::pointerDown(const PointerEvent&) {
  // A press that begins while input is off does not count, so switching input on during it shows
  // normalColor.
  pressed_ = isInteractable();
  applyTint();
}

void Selectable::pointerUp(const PointerEvent&) {
  pressed_ = false;
  applyTint();
}

void Selectable::onEnable() { applyTint(); }

void Selectable::onDisable() {
  // Cleared so that a press cut short does not show when the component is enabled again.
  pressed_ = false;
  applyTint();
}

void Selectable::onUpdate() {
  if (structureSeen_ != Component::structureVersion()) findAbove();
  Graphic* g = targetGraphic.get();
  if (!g) g = ownGraphic_;
  if (!g) return;
  Color tint = !(interactable && panelsInteractable()) ? disabledColor : pressed_ ? pressedColor : normalColor;
  // Setting only a different tint leaves the graphic untouched while the state stays the same.
  if (g->tint() != tint) g->setTint(tint);
}

void Selectable::applyTint() {
  Graphic* g = target();
  if (!g) return;
  if (!isActiveAndEnabled()) g->setTint(normalColor);
  else if (!isInteractable()) g->setTint(disabledColor);
  else g->setTint(pressed_ ? pressedColor : normalColor);
}

}  // namespace gb

namespace gb {

// Each binding has its own try, so one that throws a std::exception is logged and the rest still
// run.
void Selectable::invokeBindings(const std::vector<HandlerBinding>& bindings) const {
  for (auto& b : bindings) {
    try {
      b.invoke();
    } catch (const std::exception& e) {
      Log::error("handler " + b.typeName + "." + b.handlerName + " bound on " + node().path() + " failed: " + e.what());
    }
  }
}

}  // namespace gb
