#pragma once
#include <vector>

#include "platform/rx/Subject.h"
#include "platform/ui/Selectable.h"

namespace gb {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// A value in [minValue, maxValue] set by pressing the track or dragging the handle. The fill
// rectangle spans from the start to the value, the handle sits at the value (both by anchors in
// their parents). Every change emits onValueChanged() and invokes the bindings.
class Slider : public Selectable {
  GB_COMPONENT(Slider)
 public:
  Ref<Node> fillRect;
  Ref<Node> handleRect;
  SliderDirection direction = SliderDirection::LeftToRight;
  float minValue = 0, maxValue = 1;
  bool wholeNumbers = false;
  float value = 0;
  std::vector<HandlerBinding> onValueChangedBindings;  // scene field "onValueChanged"

  void setValue(float v);  // clamped (and rounded for whole numbers); notifies when it changes
  void setValueWithoutNotify(float v);
  float normalizedValue() const;  // 0..1 along the direction
  EventStream<float>& onValueChanged() { return changed_; }

  bool takesDrag() const override { return true; }
  void pointerDown(const PointerEvent& e) override;
  void beginDrag(const PointerEvent& e) override { drag(e); }
  void drag(const PointerEvent& e) override;

 protected:
  void onEnable() override;
  void onUpdate() override;

 private:
  float clampValue(float v) const;
  void placeRects();
  void setFromPointer(Vec2 screenPoint);
  Node* track() const;  // the rectangle the pointer is measured in
  Subject<float> changed_;
  Vec2 grabOffset_;  // handle centre minus the pointer when the press began on the handle
};

template <>
struct FieldTraits<SliderDirection> {
  static void load(SliderDirection& f, const Value& v, LoadContext&);
  static Value save(const SliderDirection& f);
  static void copy(SliderDirection& d, const SliderDirection& s, CopyContext&) { d = s; }
};

}  // namespace gb
