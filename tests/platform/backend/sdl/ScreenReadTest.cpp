#include "platform/backend/sdl/ScreenRead.h"

#include <gtest/gtest.h>

#include <SDL.h>

namespace gb {
namespace {

constexpr int kW = 64, kH = 48;

// A software renderer on an ARGB8888 surface, as the headless screen has it, painted with
// opaque and translucent colours so that every channel, alpha too, varies across the screen.
struct Screen {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  ~Screen() {
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  void paint(int seed) {
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 20, 40, 60, 255);
    SDL_RenderClear(renderer);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    for (int i = 0; i < 24; ++i) {
      SDL_SetRenderDrawColor(renderer, Uint8(i * 37 + seed), Uint8(i * 91), Uint8(255 - i * 11), Uint8(40 + i * 9));
      SDL_Rect r{(i * 13) % kW, (i * 7) % kH, 5 + i % 17, 3 + i % 11};
      SDL_RenderFillRect(renderer, &r);
    }
    SDL_RenderFlush(renderer);
  }
};

// The read as it was made before it kept the screen's own format: SDL converting to RGBA into
// a picture of the on-screen part, blitted into a transparent picture of the rounded region.
RgbaImage sdlRgbaRead(SDL_Renderer* renderer, const RectF& source) {
  PixelArea a = roundedArea(source);
  RgbaImage out(a.width, a.height);
  int l = std::max(a.left, 0), r = std::min(a.left + a.width, kW);
  int b = std::max(a.bottom, 0), t = std::min(a.bottom + a.height, kH);
  if (r <= l || t <= b) return out;
  RgbaImage part(r - l, t - b);
  SDL_Rect rect{l, kH - t, r - l, t - b};
  EXPECT_EQ(SDL_RenderReadPixels(renderer, &rect, SDL_PIXELFORMAT_RGBA32, part.data(), part.stride()), 0);
  out.blitBottomLeft(part, l - a.left, b - a.bottom);
  return out;
}

TEST(ScreenReadTest, ReadWithoutConversionIsPixelEqualToSdlsRgbaRead) {
  const RectF sources[] = {
      {0, 0, kW, kH},                 // the whole screen
      {10.4f, 7.6f, 20.2f, 13.5f},    // edges rounded
      {-6, -4, 20, 15},               // off the lower-left corner
      {50, 40, 30, 20},               // off the upper-right corner
      {-10, -10, kW + 20, kH + 20},   // around the screen
      {kW + 5, 0, 10, 10},            // beside it: all transparent
  };
  Screen screen;
  screen.paint(0);
  ScreenReader reader;
  for (const RectF& s : sources) {
    SCOPED_TRACE(testing::Message() << s.x << ", " << s.y << ", " << s.width << " × " << s.height);
    EXPECT_EQ(reader.read(screen.renderer, kW, kH, s).toRgba(), sdlRgbaRead(screen.renderer, s));
  }
}

// The reader's words are reused, but never while a read still holds them.
TEST(ScreenReadTest, AReadStillHeldKeepsItsPixelsWhenTheScreenIsReadAgain) {
  Screen screen;
  ScreenReader reader;
  const RectF whole{0, 0, kW, kH};
  screen.paint(0);
  RgbaImage first = sdlRgbaRead(screen.renderer, whole);
  ScreenPixels held = reader.read(screen.renderer, kW, kH, whole);
  screen.paint(100);
  RgbaImage second = sdlRgbaRead(screen.renderer, whole);
  ASSERT_NE(first, second);
  EXPECT_EQ(reader.read(screen.renderer, kW, kH, whole).toRgba(), second);
  EXPECT_EQ(held.toRgba(), first);
}

}  // namespace
}  // namespace gb
