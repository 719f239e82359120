/*
 * Records an image's press, drag and release as observable values. onCreate subscribes the three
 * handlers; pointerDown stores the start point and time, against which drag and pointerUp then
 * measure.
 */
#include "uifx/TouchPad.h"

#include "platform/device/Clock.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/PointerEvents.h"

namespace gb {

GB_REGISTER_COMPONENT(TouchPad, Component) {
  t.field("image", &TouchPad::image);
  t.field("downPointV3", &TouchPad::downPointV3);
  t.field("upPointV3", &TouchPad::upPointV3);
  t.field("pointV3", &TouchPad::pointV3);
  t.field("deltaDragV3", &TouchPad::deltaDragV3);
  t.field("deltaV3", &TouchPad::deltaV3);
  t.field("timeDrag", &TouchPad::timeDrag);
  t.field("timeDeltaDrag", &TouchPad::timeDeltaDrag);
}

namespace {
Vec3 pointerNow() {
  Vec2 p = EventSystem::pointerPosition();
  return {p.x, p.y, 0};
}
float now() { return float(Time::time()); }
}  // namespace

void TouchPad::onCreate() {
  image.reset(getComponent<Image>());
  if (!image) throw Error("TouchPad on " + node().path() + " needs an Image");
  PointerEvents& events = PointerEvents::of(image->node());
  // The handlers capture this, so the subscriptions are bound to the component's lifetime and
  // cannot outlive it.
  bindToLifetime(events.down().subscribe([this](const PointerEvent&) { pointerDown(); }));
  bindToLifetime(events.drag().subscribe([this](const PointerEvent&) { drag(); }));
  bindToLifetime(events.up().subscribe([this](const PointerEvent&) { pointerUp(); }));
}

void TouchPad::pointerDown() {
  downPointV3.set(pointerNow());
  tDown_ = now();
  timeDeltaDrag = 0;
}

void TouchPad::drag() {
  pointV3.set(pointerNow());
  // Measured from the press point, not from the previous drag event: a press at x 100 with drags
  // to 110 and 130 gives 10, then 30.
  deltaDragV3.set(pointV3.value() - downPointV3.value());
  timeDeltaDrag = now() - tDown_;
}

void TouchPad::pointerUp() {
  upPointV3.set(pointerNow());
  // The end point is set first because the difference reads it back.
  deltaV3.set(upPointV3.value() - downPointV3.value());
  timeDrag.set(now() - tDown_);
  timeDeltaDrag = 0;
}

}  // namespace gb
