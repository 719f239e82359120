#pragma once
#include <string>
#include <vector>

#include "platform/math/Vec.h"
#include "platform/scene/Reflect.h"

namespace gb {

enum class CanvasMode {
  ScaleWithScreen,  // the reference resolution fitted into the screen, centred
  Overlay,          // one unit per pixel, over everything else (toasts)
};

// The root of an interface tree. Each frame it places its own node so that world coordinates
// below it are screen pixels with the origin at the bottom left: the node's rectangle covers the
// screen in interface units, its scale maps units to pixels. Scaled canvases draw ordered by
// sorting layer and order (with polylines); overlay canvases draw after them by sorting order;
// ties keep the scene order. A canvas below another canvas is part of that canvas's tree.
class Canvas : public Component {
  GB_COMPONENT(Canvas)
 public:
  CanvasMode mode = CanvasMode::ScaleWithScreen;
  Vec2 referenceResolution{1080, 1920};  // units; the fitted area
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;

  float scaleFactor() const;  // pixels per unit: min(w / refW, h / refH), or 1 for an overlay
  bool isRoot() const;        // no canvas above it
  void place(Vec2 screenSize);

  // Active root canvases in drawing order (bottom first); the vector is reused between calls.
  static const std::vector<Canvas*>& drawOrder();
  static Canvas* firstActiveRoot();     // in scene order
  static Canvas* rootOf(const Node& n);  // the root canvas above (or at) n, nullptr if none

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  float scaleFor(Vec2 screenSize) const;
};

template <>
struct FieldTraits<CanvasMode> {
  static void load(CanvasMode& f, const Value& v, LoadContext&);  // "ScaleWithScreen" | "Overlay"
  static Value save(const CanvasMode& f);
  static void copy(CanvasMode& d, const CanvasMode& s, CopyContext&) { d = s; }
};

// Drawing layers by name, bottom first: "Default", then "UI".
int sortingLayerIndex(const std::string& name);  // -1 for an unknown name
int drawingLayer(const std::string& name);       // the same, with unknown names in Default

}  // namespace gb
