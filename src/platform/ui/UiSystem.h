#pragma once
#include "platform/math/Vec.h"
#include "platform/scene/Scene.h"
#include "platform/ui/DrawList.h"

namespace gb {

class Graphic;

// The interface's part of a frame: place the canvases, run the layout groups and scroll views,
// and build the frame's draw list (scaled canvases and polylines by layer and order, overlay
// canvases, then screen overlays; the scaled ones are the app's own layers). Under a screen
// overlay that covers the whole screen only the overlays are built. The screen size is the
// backend's; it starts at 1080 × 1920.
class UiSystem {
 public:
  static Vec2 screenSize();
  static void setScreenSize(Vec2 pixels);

  static void layout(Scene& scene);                  // canvases, fitters, layout groups, scroll views
  // Layout, then the whole frame into `list`. The canvases' part is the last frame's while
  // nothing they show has changed (see Node::changeVersion); with GB_CHECK_DRAW_LIST=1 in the
  // environment it is made again all the same, and a difference ends the program: a change
  // that some setter failed to note.
  static void build(Scene& scene, DrawList& list);
  static void forgetLastFrame();  // the next build makes everything again

  // A graphic that fails to draw is logged once, until it draws again.
  static void drawSucceeded(Graphic& g);
  static void drawFailed(Graphic& g, const char* what);
};

}  // namespace gb
