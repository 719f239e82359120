#pragma once
#include "platform/math/Vec.h"
#include "platform/ui/DrawList.h"
#include "platform/ui/RgbaImage.h"
#include "platform/ui/ScreenPixels.h"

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
  // The same, of the app's own layers alone (the scaled canvases), without what is drawn over
  // them: overlay canvases such as toasts, and the screen overlays such as ads. As the screen
  // holds them, for a picture made later, on any thread.
  virtual ScreenPixels readAppPixels(const RectF& source) = 0;

  static Display* current();  // nullptr without a backend
  static void install(Display* d);  // nullptr uninstalls

  // While held, each frame drawn keeps a copy of its app layers, so that readAppPixels at the
  // end of that frame costs no second drawing. A capture holds it from its request to its read.
  static void holdAppLayers();
  static void releaseAppLayers();
  static bool appLayersHeld();
  // The part of the screen the copy needs to keep (pixels); empty: the whole screen. The
  // display may make room for the copy now, a frame before it is taken.
  static void setAppLayersArea(const RectF& area);
  static RectF appLayersArea();

 protected:
  virtual void prepareAppLayers(const RectF& area) { (void)area; }
};

enum class ScreenLayers { All, AppOnly };

// Screen read-back into `image` with the region's lower-left corner at (destX, destY) of the
// image (origin bottom left); what does not fit is dropped. Throws gb::Error without a display.
void readScreen(const RectF& source, RgbaImage& image, int destX = 0, int destY = 0,
                ScreenLayers layers = ScreenLayers::All);
// The app's own layers inside `source`, for a picture made later. Throws gb::Error without a
// display.
ScreenPixels readAppLayers(const RectF& source);

// Holds the app layers for as long as it lives.
class AppLayersHold {
 public:
  AppLayersHold() { Display::holdAppLayers(); }
  ~AppLayersHold() { Display::releaseAppLayers(); }
  AppLayersHold(const AppLayersHold&) = delete;
  AppLayersHold& operator=(const AppLayersHold&) = delete;
};

}  // namespace gb
