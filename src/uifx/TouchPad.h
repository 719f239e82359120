#pragma once
#include "platform/rx/ObservableValue.h"
#include "platform/scene/Reflect.h"
#include "platform/ui/Image.h"

namespace gb {

// Turns presses and drags on an image into observable values. Positions are the pointer's
// position when each event arrives (screen pixels, origin bottom left, z 0); times are scaled
// seconds since the start, so a press while time stands still lasts 0.
class TouchPad : public Component {
  GB_COMPONENT(TouchPad)
 public:
  Ref<Image> image;         // the image on this node, whose pointer events are tracked
  Vec3Value downPointV3;    // at the last press
  Vec3Value upPointV3;      // at the last release
  Vec3Value pointV3;        // at the last drag event
  Vec3Value deltaDragV3;    // pointV3 − downPointV3, at every drag event
  Vec3Value deltaV3;        // upPointV3 − downPointV3, at release
  FloatValue timeDrag;      // seconds from the last press to the last release
  float timeDeltaDrag = 0;  // seconds from the last press to the last drag event; 0 while not held

 protected:
  void onCreate() override;  // subscribes to the image's pointer events for the component's lifetime

 private:
  void pointerDown();
  void drag();
  void pointerUp();

  float tDown_ = 0;  // scaled seconds at the last press
};

}  // namespace gb
