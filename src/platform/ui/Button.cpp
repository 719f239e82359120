/*
 * A pointer click must pass isInteractable(), while code that calls click() directly skips that
 * check.
 */
#include "platform/ui/Button.h"

namespace gb {

GB_REGISTER_COMPONENT(Button, Selectable) { t.field("onClick", &Button::onClickBindings); }

void Button::pointerClick(const PointerEvent&) {
  if (isInteractable()) click();
}

void Button::click() {
  clicked_.emit(Unit{});
  invokeBindings(onClickBindings);
}

}  // namespace gb
