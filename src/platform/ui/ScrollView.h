#pragma once
#include <vector>

#include "platform/scene/Reflect.h"
#include "platform/ui/PointerEvents.h"

namespace gb {

// A scrolling list: dragging moves the content node inside the viewport (by default the own
// node), kept within the content's extent; what lies outside the viewport is clipped and cannot
// be touched. A press on a button inside starts as the button's; once the pointer has moved past
// the drag threshold the scroll view takes the drag over.
class ScrollView : public Component, public PointerHandler {
  GB_COMPONENT(ScrollView)
 public:
  Ref<Node> content;
  Ref<Node> viewport;
  bool vertical = true, horizontal = false;
  float wheelStep = 60;  // units per wheel notch

  Node& viewportNode() const;
  Vec2 normalizedPosition() const;  // 0..1 per axis; 1 at the top for vertical lists
  void scrollBy(Vec2 units);        // moves the content, clamped
  void clampContent();              // keeps the content within its extent (run each frame)

  bool takesPress() const override { return true; }
  bool takesDrag() const override { return true; }
  bool takesScroll() const override { return true; }
  void drag(const PointerEvent& e) override;
  void scroll(Vec2 amount) override { scrollBy({-amount.x * wheelStep, -amount.y * wheelStep}); }

  // The enabled scroll view whose viewport is n, if any: drawing and hit testing clip there.
  static ScrollView* clippingAt(const Node& n);
  static const std::vector<ScrollView*>& enabledViews();

 protected:
  void onEnable() override;
  void onDisable() override;
};

}  // namespace gb
