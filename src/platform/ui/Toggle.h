#pragma once
#include <vector>

#include "platform/rx/Subject.h"
#include "platform/ui/Selectable.h"

namespace gb {

// A switch: a click flips isOn. Every change emits onValueChanged() and invokes the bindings;
// the checkmark graphic (optional) is active exactly while on.
class Toggle : public Selectable {
  GB_COMPONENT(Toggle)
 public:
  bool isOn = true;
  Ref<Graphic> graphic;                                // the checkmark
  std::vector<HandlerBinding> onValueChangedBindings;  // scene field "onValueChanged"

  void setIsOn(bool on);  // notifies when it changes
  void setIsOnWithoutNotify(bool on);
  EventStream<bool>& onValueChanged() { return changed_; }

  void pointerClick(const PointerEvent& e) override;

 protected:
  void onEnable() override;

 private:
  void showCheckmark();
  Subject<bool> changed_;
};

}  // namespace gb
