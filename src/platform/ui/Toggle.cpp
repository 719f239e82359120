/*
 * Routes a click through the interactable check to the setter, which updates value and checkmark
 * before notifying handlers.
 */
#include "platform/ui/Toggle.h"

namespace gb {

GB_REGISTER_COMPONENT(Toggle, Selectable) {
  t.field("isOn", &Toggle::isOn);
  t.field("graphic", &Toggle::graphic);
  t.field("onValueChanged", &Toggle::onValueChangedBindings);
}

void Toggle::onEnable() {
  Selectable::onEnable();
  // Loading the field bypasses the setters, so the checkmark is matched here.
  showCheckmark();
}

void Toggle::setIsOn(bool on) {
  // Stops a handler that sets the same value from looping.
  if (on == isOn) return;
  setIsOnWithoutNotify(on);
  changed_.emit(isOn);
  invokeBindings(onValueChangedBindings);
}

void Toggle::setIsOnWithoutNotify(bool on) {
  isOn = on;
  showCheckmark();
}

void Toggle::pointerClick(const PointerEvent&) {
  if (isInteractable()) setIsOn(!isOn);
}

void Toggle::showCheckmark() {
  if (Graphic* g = graphic.get()) g->node().setActive(isOn);
}

}  // namespace gb
