#pragma once
#include <SDL.h>

#include <functional>
#include <optional>

#include "platform/ui/DrawList.h"
#include "platform/ui/RgbaImage.h"

namespace gb {

// The whole-pixel area of a screen rectangle (floats, origin bottom left): edges rounded.
struct PixelArea {
  int left = 0, bottom = 0, width = 0, height = 0;
};
PixelArea roundedArea(const RectF& source);

// Copies what `renderer` has drawn inside `source` into a new picture; parts outside the
// screen of screenW × screenH pixels stay transparent. Throws gb::Error when SDL cannot read.
RgbaImage readRendererPixels(SDL_Renderer* renderer, int screenW, int screenH, const RectF& source);

// A copy of the app's own layers, taken while the frame is drawn, for reads at its end: of the
// area that Display::appLayersArea names, or of the whole screen.
struct AppLayersCopy {
  RgbaImage pixels;
  PixelArea area;      // where the copy lies on the screen
  bool fresh = false;  // taken during the last drawing

  // The hook for SdlDrawer::draw: makes the copy when called.
  std::function<void()> taker(SDL_Renderer* renderer, int screenW, int screenH);
  // What readRendererPixels would give for `source`, when the copy holds all of it on screen.
  std::optional<RgbaImage> crop(const RectF& source, int screenW, int screenH) const;
};

}  // namespace gb
