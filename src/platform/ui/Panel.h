#pragma once
#include "platform/scene/Reflect.h"

namespace gb {

// A group of interface elements with one alpha for the whole tree under its node (nested panels
// multiply), and switches for input: interactable (buttons below react) and blocksRaycasts
// (elements below can be hit at all). A layered panel whose alpha (with the panels' above) is
// below 1 fades as one picture: its tree is composed at full alpha and that picture blended
// once, so its elements do not show through one another; otherwise each element takes the alpha.
class Panel : public Component {
  GB_COMPONENT(Panel)
 public:
  float alpha = 1;  // 0..1
  bool interactable = true;
  bool blocksRaycasts = true;
  bool layered = false;

  void setAlpha(float a) {
    alpha = a;
    Node::noteChange();
  }
  bool shown() const;  // node active in the hierarchy and alpha exactly 1

  // Product of the alphas of the enabled panels at and above n.
  static float alphaAt(const Node& n);
  static bool interactableAt(const Node& n);    // every enabled panel at and above is interactable
  static bool blocksRaycastsAt(const Node& n);  // every enabled panel at and above blocks raycasts
};

}  // namespace gb
