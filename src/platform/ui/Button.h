#pragma once
#include <vector>

#include "platform/rx/Subject.h"
#include "platform/ui/Selectable.h"

namespace gb {

// A click is a press and a release over the same button while it is interactable. Each click
// emits onClick() and then invokes the scene's bindings in order.
class Button : public Selectable {
  GB_COMPONENT(Button)
 public:
  std::vector<HandlerBinding> onClickBindings;  // scene field "onClick"

  EventStream<Unit>& onClick() { return clicked_; }
  void click();  // what a click does, for code that presses the button itself

  void pointerClick(const PointerEvent& e) override;

 private:
  Subject<Unit> clicked_;
};

}  // namespace gb
