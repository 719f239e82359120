#pragma once
#include "platform/scene/Reflect.h"
#include "platform/ui/HitTestFilter.h"
#include "platform/ui/Image.h"

namespace gb {

// Limits an image button's hit area to where its picture is visible: a point is a hit when the
// sprite's texture pixel drawn under it has alpha above 0. Simple and nine-sliced images map the
// point to the texture as they are drawn; other draw types map like simple ones.
class CustomShapeButton : public Component, public HitTestFilter {
  GB_COMPONENT(CustomShapeButton)
 public:
  // Asked by hit testing for screen points (pixels, origin bottom left) inside the image's
  // rectangle. Throws gb::Error for an image without a sprite or a point outside the texture.
  // A texture the app may not read logs once, removes this filter and answers no hit.
  bool isRaycastLocationValid(Vec2 sp) override;

  Ref<Image> _image;  // the image on this node, taken at start
  SpritePtr _sprite;  // the image's sprite, read at every query

 protected:
  void onStart() override;
};

}  // namespace gb
