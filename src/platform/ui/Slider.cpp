/*
 * Turns a value between two bounds into the anchors of a fill and a handle rectangle, and presses
 * and drags back into that value. A screen point becomes a fraction along the track and goes
 * through setValue(), which clamps, moves the rectangles and then notifies. They are placed again
 * in every update, so fields written directly show without a call.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/ui/UiRect.h"

namespace gb {

GB_REGISTER_COMPONENT(Slider, Selectable) {
  t.field("fillRect", &Slider::fillRect);
  t.field("handleRect", &Slider::handleRect);
  t.field("direction", &Slider::direction);
  t.field("minValue", &Slider::minValue);
  t.field("maxValue", &Slider::maxValue);
  t.field("wholeNumbers", &Slider::wholeNumbers);
  t.field("value", &Slider::value);
  t.field("onValueChanged", &Slider::onValueChangedBindings);
}

namespace {
// The order follows the enum: load() casts the index to it and save() indexes by it.
const char* const kDirections[] = {"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"};

Vec2 centreOnScreen(const Node& n) {
  auto c = UiRect::screenCorners(n);
  return (c[0] + c[2]) * 0.5f;
}
}  // namespace

void FieldTraits<SliderDirection>::load(SliderDirection& f, const Value& v, LoadContext&) {
  if (!v.isString()) failKind("a slider direction", v);
  for (int i = 0; i < 4; ++i)
    if (v.asString() == kDirections[i]) {
      f = SliderDirection(i);
      return;
    }
  throw Error("unknown slider direction \"" + v.asString() + "\" (LeftToRight, RightToLeft, BottomToTop, TopToBottom)");
}

Value FieldTraits<SliderDirection>::save(const SliderDirection& f) { return Value(kDirections[int(f)]); }

// The bounds may come in either order, and NaN becomes the lower one, since std::clamp would let
// it through. With whole numbers in 0..10, 3.6 becomes 4.
float Slider::clampValue(float v) const {
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  if (std::isnan(v)) v = lo;
  v = std::clamp(v, lo, hi);
  return wholeNumbers ? std::round(v) : v;
}

float Slider::normalizedValue() const {
  if (maxValue == minValue) return 0;
  // Reversed bounds work too: from 10 to 0, a value of 7.5 gives -2.5 / -10 = 0.25.
  return std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::setValue(float v) {
  // Clamped before the comparison, so dragging on past an end does not notify again.
  v = clampValue(v);
  if (v == value) return;
  setValueWithoutNotify(v);
  changed_.emit(value);
  invokeBindings(onValueChangedBindings);
}

void Slider::setValueWithoutNotify(float v) {
  value = clampValue(v);
  placeRects();
}

void Slider::onEnable() {
  Selectable::onEnable();
  value = clampValue(value);
  placeRects();
}

void Slider::onUpdate() {
  Selectable::onUpdate();
  placeRects();
}

void Slider::placeRects() {
  bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
  bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  float n = normalizedValue();
  auto axis = [vertical](Vec2& v) -> float& { return vertical ? v.y : v.x; };
  if (Node* f = fillRect.get()) {
    RectTransform r = std::as_const(*f).rect();
    // At n = 0.25 the fill spans 0..0.25, or 0.75..1 when reversed; the anchors across the axis
    // stay as they are.
    axis(r.anchorMin) = reversed ? 1 - n : 0;
    axis(r.anchorMax) = reversed ? 1 : n;
    f->setRect(r);
  }
  if (Node* h = handleRect.get()) {
    RectTransform r = std::as_const(*h).rect();
    axis(r.anchorMin) = axis(r.anchorMax) = reversed ? 1 - n : n;
    h->setRect(r);
  }
}

// The handle's anchors are fractions of its parent, so the pointer is measured there too.
Node* Slider::track() const {
  if (Node* h = handleRect.get(); h && h->parent()) return h->parent();
  if (Node* f = fillRect.get(); f && f->parent()) return f->parent();
  return &node();
}

void Slider::setFromPointer(Vec2 screenPoint) {
  Node* t = track();
  auto local = UiRect::screenPointToLocal(*t, screenPoint);
  if (!local) return;
  bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
  bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  Vec2 ll = t->rectLowerLeft(), size = t->rectSize();
  float len = vertical ? size.y : size.x;
  if (len <= 0) return;
  // On a track 200 long starting at -100, a pointer at -50 gives 0.25, or 0.75 when reversed; over
  // 0..10 that is 2.5 or 7.5.
  float f = std::clamp(((vertical ? local->y - ll.y : local->x - ll.x)) / len, 0.0f, 1.0f);
  if (reversed) f = 1 - f;
  setValue(minValue + f * (maxValue - minValue));
}

void Slider::pointerDown(const PointerEvent& e) {
  Selectable::pointerDown(e);
  if (!isInteractable()) return;
  Node* h = handleRect.get();
  // Grabbing the handle keeps it under the finger instead of jumping its centre to it.
  if (h && h->activeInHierarchy() && UiRect::containsScreenPoint(*h, e.position)) {
    // With the centre at 120 and the pointer at 115 the offset is 5, so a drag to 135 aims at 140.
    grabOffset_ = centreOnScreen(*h) - e.position;
    return;
  }
  grabOffset_ = {};
  setFromPointer(e.position);
}

void Slider::drag(const PointerEvent& e) {
  if (isInteractable()) setFromPointer(e.position + grabOffset_);
}

}  // namespace gb
