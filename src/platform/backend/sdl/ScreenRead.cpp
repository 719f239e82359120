#include "platform/backend/sdl/ScreenRead.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/Error.h"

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

RgbaImage cropScreen(const RgbaImage& screen, const RectF& source) {
  PixelArea a = roundedArea(source);
  RgbaImage out(a.width, a.height);
  out.blitBottomLeft(screen, -a.left, -a.bottom);
  return out;
}

std::function<void()> AppLayersCopy::taker(SDL_Renderer* renderer, int screenW, int screenH) {
  return [this, renderer, screenW, screenH] {
    screen = readRendererPixels(renderer, screenW, screenH, {0, 0, float(screenW), float(screenH)});
    fresh = true;
  };
}

}  // namespace gb
