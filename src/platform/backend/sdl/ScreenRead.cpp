/*
 * Copies drawn pixels out of an SDL renderer, either on request through ScreenReader or in the
 * middle of a drawing through AppLayersCopy. The latter hands out a hook that runs take(); later
 * reads are cut from that copy, or cause another drawing when it does not cover them. Rectangles
 * are rounded and clipped with the origin at the bottom left, then turned to top-left rows for SDL
 * and for results. Results share the pixel buffer, so it is reused only once they have let go.
 */
#include "platform/backend/sdl/ScreenRead.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>

#include "platform/Error.h"
#include "platform/ui/Display.h"

namespace gb {

PixelArea roundedArea(const RectF& s) {
  int l = int(std::lround(s.x)), b = int(std::lround(s.y));
  // The far edges are rounded, not the size, so that neighbours sharing an edge neither overlap
  // nor leave a gap: x 10.4 with width 5.2 spans 10 to 16, six pixels.
  int r = int(std::lround(s.x + s.width)), t = int(std::lround(s.y + s.height));
  return {l, b, std::max(0, r - l), std::max(0, t - b)};
}

namespace {
// The part of the area on a screen of w × h pixels.
PixelArea onScreen(PixelArea a, int w, int h) {
  int l = std::max(a.left, 0), b = std::max(a.bottom, 0);
  int r = std::min(a.left + a.width, w), t = std::min(a.bottom + a.height, h);
  return {l, b, std::max(0, r - l), std::max(0, t - b)};
}
}  // namespace

ScreenPixels ScreenReader::read(SDL_Renderer* renderer, int screenW, int screenH, const RectF& source) {
  PixelArea a = roundedArea(source);
  PixelArea on = onScreen(a, screenW, screenH);
  if (on.width == 0 || on.height == 0) return {a.width, a.height, nullptr, 0, 0, {}};
  size_t n = size_t(on.width) * size_t(on.height);
  if (!free(n)) {
    words_ = std::shared_ptr<uint32_t[]>(new uint32_t[n]);
    size_ = n;
  }
  // In SDL's top-left coordinates.
  SDL_Rect rect{on.left, screenH - (on.bottom + on.height), on.width, on.height};
  if (SDL_RenderReadPixels(renderer, &rect, SDL_PIXELFORMAT_ARGB8888, words_.get(), on.width * 4) != 0)
    throw Error(std::string("the screen cannot be read: ") + SDL_GetError());
  // Rows of the area above the screen's top: bottom 1900 and height 40 on a 1920-pixel screen give
  // 20.
  int top = a.bottom + a.height - (on.bottom + on.height);
  return {a.width, a.height, words_, 0, on.width, {on.left - a.left, top, on.width, on.height}};
}

bool ScreenReader::free(size_t pixels) const {
  // A count above one means a result still shares the words, and writing would change its picture.
  if (!words_ || size_ < pixels || words_.use_count() != 1) return false;
  // The last holder may have let go on another thread: its reads come before these writes.
  std::atomic_thread_fence(std::memory_order_acquire);
  return true;
}

void ScreenReader::prepare(size_t pixels) {
  if (pixels == 0 || free(pixels)) return;
  words_ = std::shared_ptr<uint32_t[]>(new uint32_t[pixels]);
  size_ = pixels;
  // A word in every page of 4 KiB: the system gives each page its memory at its first write.
  for (size_t i = 0; i < pixels; i += 1024) words_[i] = 0;
}

std::function<void()> AppLayersCopy::taker(SDL_Renderer* renderer, int screenW, int screenH) {
  renderer_ = renderer;
  screenW_ = screenW;
  screenH_ = screenH;
  // The hook points at this object, which must outlive it and stay in place.
  return [this] { take(); };  // small enough to need no allocation
}

void AppLayersCopy::take() {
  RectF wanted = Display::appLayersArea();
  area_ = wanted.width > 0 && wanted.height > 0 ? onScreen(roundedArea(wanted), screenW_, screenH_)
                                                : PixelArea{0, 0, screenW_, screenH_};
  pixels_ = {};  // lets the reader take its words back
  pixels_ = reader_.read(renderer_, screenW_, screenH_,
                         {float(area_.left), float(area_.bottom), float(area_.width), float(area_.height)});
  fresh = true;
}

void AppLayersCopy::prepare(const RectF& area, int screenW, int screenH) {
  if (fresh) return;
  PixelArea a = area.width > 0 && area.height > 0 ? onScreen(roundedArea(area), screenW, screenH)
                                                  : PixelArea{0, 0, screenW, screenH};
  // Otherwise the old copy would hold the words and reader_ would have to allocate new ones.
  pixels_ = {};
  reader_.prepare(size_t(a.width) * size_t(a.height));
}

ScreenPixels AppLayersCopy::read(const RectF& source, int screenW, int screenH,
                                 const std::function<void()>& drawKeeping) {
  if (fresh)
    if (auto kept = crop(source, screenW, screenH)) return std::move(*kept);
  RectF held = Display::appLayersArea();
  // The new copy is taken of just this region, so that it covers the crop below.
  Display::setAppLayersArea(source);
  {
    AppLayersHold hold;  // drawn even under a full-screen ad
    drawKeeping();
  }
  Display::setAppLayersArea(held);
  if (auto kept = fresh ? crop(source, screenW, screenH) : std::nullopt) return std::move(*kept);
  throw Error("the app's layers were not kept while the frame was drawn");
}

std::optional<ScreenPixels> AppLayersCopy::crop(const RectF& source, int screenW, int screenH) const {
  PixelArea a = roundedArea(source);
  PixelArea visible = onScreen(a, screenW, screenH);
  // Only the part on screen has to lie in the copy; a region wholly outside passes.
  if (visible.width > 0 && visible.height > 0 &&
      (visible.left < area_.left || visible.bottom < area_.bottom ||
       visible.left + visible.width > area_.left + area_.width ||
       visible.bottom + visible.height > area_.bottom + area_.height))
    return std::nullopt;
  // Offsets run from the copy's top left: in a copy of 1920 rows from bottom 0, a region at bottom
  // 100 with height 50 starts at row 1770.
  return pixels_.region(a.left - area_.left, area_.bottom + area_.height - (a.bottom + a.height), a.width, a.height);
}

}  // namespace gb
