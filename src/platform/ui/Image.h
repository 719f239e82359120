#pragma once
#include "platform/ui/Graphic.h"
#include "platform/ui/Sprite.h"

namespace gb {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
// Radial360 starts at any of the four; Horizontal uses Left or Right, Vertical Bottom or Top.
enum class FillOrigin { Bottom, Right, Top, Left };

// A sprite stretched over the rectangle (Simple), nine-sliced with the sprite's border (Sliced),
// or partly drawn by fill amount (Filled). Without a sprite it is a plain coloured rectangle.
class Image : public Graphic {
  GB_COMPONENT(Image)
 public:
  SpritePtr sprite;
  ImageType imageType = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  FillOrigin fillOrigin = FillOrigin::Bottom;
  bool fillClockwise = true;
  float fillAmount = 1;  // 0..1

  void setSprite(SpritePtr s) {
    sprite = std::move(s);
    Node::noteChange();
  }
  void setFillAmount(float a);  // clamped to 0..1
  void setNativeSize();         // the rectangle takes the sprite's size in pixels (a unit per pixel)

  void populate(DrawContext& ctx) override;

 protected:
  void onCreate() override;  // reports a fill origin that does not fit the method
};

template <>
struct FieldTraits<ImageType> {
  static void load(ImageType& f, const Value& v, LoadContext&);
  static Value save(const ImageType& f);
  static void copy(ImageType& d, const ImageType& s, CopyContext&) { d = s; }
};
template <>
struct FieldTraits<FillMethod> {
  static void load(FillMethod& f, const Value& v, LoadContext&);
  static Value save(const FillMethod& f);
  static void copy(FillMethod& d, const FillMethod& s, CopyContext&) { d = s; }
};
template <>
struct FieldTraits<FillOrigin> {
  static void load(FillOrigin& f, const Value& v, LoadContext&);
  static Value save(const FillOrigin& f);
  static void copy(FillOrigin& d, const FillOrigin& s, CopyContext&) { d = s; }
};

}  // namespace gb
