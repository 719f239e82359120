#pragma once
#include "platform/math/Vec.h"
#include "platform/rx/Subject.h"
#include "platform/scene/Reflect.h"

namespace gb {

struct PointerEvent {
  Vec2 position;       // screen pixels, origin bottom left
  Vec2 pressPosition;  // where the press began
  Vec2 delta;          // movement since the last event of this press
};

// Receives pointer events for its node. The press goes to the nearest node (the hit element or
// an ancestor) whose handler takes presses; pointer-up and drags go to the node that got the
// press. A drag handler above the pressed one takes the drag over once the pointer has moved
// more than the drag threshold: the pressed one then gets its pointer-up without a click.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual bool takesPress() const { return false; }
  virtual bool takesDrag() const { return false; }
  virtual void pointerDown(const PointerEvent&) {}
  virtual void pointerUp(const PointerEvent&) {}  // the press ends, wherever the pointer is
  virtual void pointerClick(const PointerEvent&) {}  // released over the pressed node
  virtual void beginDrag(const PointerEvent&) {}
  virtual void drag(const PointerEvent&) {}
  virtual void endDrag(const PointerEvent&) {}
  virtual void scroll(Vec2 /*amount: units, up positive*/) {}
  virtual bool takesScroll() const { return false; }
};

// Pointer event streams of one node, for any component that wants them:
//   PointerEvents::of(image.node()).down().subscribe(...)
// A node with subscribers takes presses (and drags, when the drag stream has subscribers).
class PointerEvents : public Component, public PointerHandler {
  GB_COMPONENT(PointerEvents)
 public:
  static PointerEvents& of(Node& node);  // the node's own, added when missing

  EventStream<PointerEvent>& down() { return down_; }
  EventStream<PointerEvent>& up() { return up_; }
  EventStream<PointerEvent>& drag() { return drag_; }
  EventStream<PointerEvent>& click() { return click_; }

  bool takesPress() const override;
  bool takesDrag() const override;
  void pointerDown(const PointerEvent& e) override { down_.emit(e); }
  void pointerUp(const PointerEvent& e) override { up_.emit(e); }
  void pointerClick(const PointerEvent& e) override { click_.emit(e); }
  void drag(const PointerEvent& e) override { drag_.emit(e); }

 private:
  Subject<PointerEvent> down_, up_, drag_, click_;
};

}  // namespace gb
