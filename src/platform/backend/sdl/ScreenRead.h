#pragma once
#include <SDL.h>

#include <functional>
#include <memory>
#include <optional>

#include "platform/ui/DrawList.h"
#include "platform/ui/ScreenPixels.h"

namespace gb {

// The whole-pixel area of a screen rectangle (floats, origin bottom left): edges rounded.
struct PixelArea {
  int left = 0, bottom = 0, width = 0, height = 0;
};
PixelArea roundedArea(const RectF& source);

// Screen reads into words that are reused from read to read while no ScreenPixels holds them,
// so that a read allocates nothing but the first time.
class ScreenReader {
 public:
  // What `renderer` has drawn inside `source`, rows copied as the renderer holds them (no
  // conversion on a screen of 32-bit ARGB); parts outside the screen of screenW × screenH
  // pixels are transparent. Throws gb::Error when SDL cannot read.
  ScreenPixels read(SDL_Renderer* renderer, int screenW, int screenH, const RectF& source);
  // Makes words for a read of `pixels` now, their memory touched: a first read then costs its
  // frame no page faults.
  void prepare(size_t pixels);

 private:
  bool free(size_t pixels) const;  // the words are there, large enough and held by no read
  std::shared_ptr<uint32_t[]> words_;
  size_t size_ = 0;  // words
};

// A copy of the app's own layers, taken while the frame is drawn, for reads at its end: of the
// area that Display::appLayersArea names, or of the whole screen.
class AppLayersCopy {
 public:
  bool fresh = false;  // taken during the last drawing

  // The hook for SdlDrawer::draw: makes the copy when called.
  std::function<void()> taker(SDL_Renderer* renderer, int screenW, int screenH);
  // The app's layers inside `source`: from the copy when the last drawing took one that holds
  // all of the region on screen, else from `drawKeeping`, a drawing of the frame again with the
  // taker as its hook. Throws gb::Error when that keeps nothing.
  ScreenPixels read(const RectF& source, int screenW, int screenH, const std::function<void()>& drawKeeping);
  // Room for a copy of `area` (an empty area: the whole screen), made before the frame that
  // takes it. Leaves a fresh copy alone.
  void prepare(const RectF& area, int screenW, int screenH);

 private:
  void take();
  std::optional<ScreenPixels> crop(const RectF& source, int screenW, int screenH) const;

  SDL_Renderer* renderer_ = nullptr;  // the taker's
  int screenW_ = 0, screenH_ = 0;
  ScreenReader reader_;
  ScreenPixels pixels_;
  PixelArea area_;  // where the copy lies on the screen
};

}  // namespace gb
