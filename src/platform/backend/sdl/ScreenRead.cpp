#include "platform/backend/sdl/ScreenRead.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/Error.h"
#include "platform/ui/Display.h"

namespace gb {

PixelArea roundedArea(const RectF& s) {
  int l = int(std::lround(s.x)), b = int(std::lround(s.y));
  int r = int(std::lround(s.x + s.width)), t = int(std::lround(s.y + s.height));
  return {l, b, std::max(0, r - l), std::max(0, t - b)};
}

RgbaImage readRendererPixels(SDL_Renderer* renderer, int screenW, int screenH, const RectF& source) {
  PixelArea a = roundedArea(source);
  RgbaImage out(a.width, a.height);
  // The part on screen, in SDL's top-left coordinates.
  int l = std::max(a.left, 0), r = std::min(a.left + a.width, screenW);
  int b = std::max(a.bottom, 0), t = std::min(a.bottom + a.height, screenH);
  if (r <= l || t <= b) return out;
  RgbaImage part(r - l, t - b);
  SDL_Rect rect{l, screenH - t, r - l, t - b};
  if (SDL_RenderReadPixels(renderer, &rect, SDL_PIXELFORMAT_RGBA32, part.data(), part.stride()) != 0)
    throw Error(std::string("the screen cannot be read: ") + SDL_GetError());
  out.blitBottomLeft(part, l - a.left, b - a.bottom);
  return out;
}

namespace {
// The part of the area on a screen of w × h pixels.
PixelArea onScreen(PixelArea a, int w, int h) {
  int l = std::max(a.left, 0), b = std::max(a.bottom, 0);
  int r = std::min(a.left + a.width, w), t = std::min(a.bottom + a.height, h);
  return {l, b, std::max(0, r - l), std::max(0, t - b)};
}
}  // namespace

std::function<void()> AppLayersCopy::taker(SDL_Renderer* renderer, int screenW, int screenH) {
  return [this, renderer, screenW, screenH] {
    RectF wanted = Display::appLayersArea();
    area = wanted.width > 0 && wanted.height > 0 ? onScreen(roundedArea(wanted), screenW, screenH)
                                                 : PixelArea{0, 0, screenW, screenH};
    pixels = readRendererPixels(renderer, screenW, screenH,
                                {float(area.left), float(area.bottom), float(area.width), float(area.height)});
    fresh = true;
  };
}

std::optional<RgbaImage> AppLayersCopy::crop(const RectF& source, int screenW, int screenH) const {
  PixelArea a = roundedArea(source);
  PixelArea visible = onScreen(a, screenW, screenH);
  if (visible.width > 0 && (visible.left < area.left || visible.bottom < area.bottom ||
                            visible.left + visible.width > area.left + area.width ||
                            visible.bottom + visible.height > area.bottom + area.height))
    return std::nullopt;
  RgbaImage out(a.width, a.height);
  out.blitBottomLeft(pixels, area.left - a.left, area.bottom - a.bottom);
  return out;
}

}  // namespace gb
