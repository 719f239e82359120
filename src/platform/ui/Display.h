#pragma once
#include "platform/math/Vec.h"
#include "platform/ui/DrawList.h"
#include "platform/ui/RgbaImage.h"

namespace gb {

// The screen the frame is drawn on, as the drawing backend offers it: its size and the read-back
// of what the last frame drew. Valid at the end of a frame.
class Display {
 public:
  virtual ~Display() = default;
  virtual Vec2 size() const = 0;  // pixels
  // The screen's pixels inside `source` (pixels, origin bottom left; edges rounded to whole
  // pixels); parts outside the screen are transparent.
  virtual RgbaImage readPixels(const RectF& source) = 0;

  static Display* current();  // nullptr without a backend
  static void install(Display* d);  // nullptr uninstalls
};

// Screen read-back into `image` with the region's lower-left corner at (destX, destY) of the
// image (origin bottom left); what does not fit is dropped. Throws gb::Error without a display.
void readScreen(const RectF& source, RgbaImage& image, int destX = 0, int destY = 0);

}  // namespace gb
