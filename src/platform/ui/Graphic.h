#pragma once
#include "platform/math/Vec.h"
#include "platform/scene/Reflect.h"
#include "platform/ui/DrawList.h"

namespace gb {

// What a graphic needs while it adds itself to the frame.
struct DrawContext {
  DrawList& list;
  float alpha = 1;  // product of the panel alphas above
};

// Something drawn in an interface rectangle: an image or a text. Its colour is multiplied by the
// tint a button gives it (pressed, disabled) and by the panel alphas above. raycastTarget says
// whether it can be touched at all; touches pass through elements that are not touch targets.
class Graphic : public Component {
  GB_COMPONENT(Graphic)
 public:
  Color color{1, 1, 1, 1};
  bool raycastTarget = true;

  void setColor(Color c) {
    color = c;
    Node::noteChange();
  }
  Color tint() const { return tint_; }
  void setTint(Color t) {  // set by selectables; not a scene field
    if (t == tint_) return;
    tint_ = t;
    Node::noteChange();
  }
  Rgba8 drawColor(float alpha) const;   // color × tint, alpha × panel alpha

  virtual void populate(DrawContext& ctx) = 0;  // appends this graphic's triangles

 private:
  friend class UiSystem;
  Color tint_{1, 1, 1, 1};
  bool drawFailed_ = false;  // the last failure was logged; quiet until it draws again
};

}  // namespace gb
