#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "platform/scene/Reflect.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerEvents.h"

namespace gb {

// Shared by buttons, toggles and sliders: the interactable switch and the looks it gives its
// target graphic (by default the graphic on its own node): normal, pressed, disabled tints.
// Not interactable when its flag is off or a panel above is not interactable.
class Panel;

class Selectable : public Component, public PointerHandler {
  GB_COMPONENT(Selectable)
 public:
  Ref<Graphic> targetGraphic;
  bool interactable = true;
  Color normalColor{1, 1, 1, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  void setInteractable(bool on) { interactable = on; }
  bool isInteractable() const;
  bool isPressed() const { return pressed_; }
  Graphic* target() const;  // targetGraphic, else the graphic on the own node

  bool takesPress() const override { return true; }
  void pointerDown(const PointerEvent& e) override;
  void pointerUp(const PointerEvent& e) override;

 protected:
  void onEnable() override;
  void onDisable() override;
  void onUpdate() override;  // keeps the tint in step with interactable and pressed
  void applyTint();
  // Runs each binding on its own: one that fails is logged and the next still runs.
  void invokeBindings(const std::vector<HandlerBinding>& bindings) const;

 private:
  // The panels above and the own graphic, found again only when the scene's structure changes,
  // so that following the state in every frame reads a few flags instead of walking the tree.
  void findAbove();
  bool panelsInteractable() const;

  bool pressed_ = false;
  uint64_t structureSeen_ = UINT64_MAX;
  std::array<const Panel*, 8> panels_{};
  size_t panelCount_ = 0;
  bool tooManyPanels_ = false;  // more than panels_ holds: walk every time
  Graphic* ownGraphic_ = nullptr;
};

}  // namespace gb
