#include "platform/backend/sdl/SdlDrawer.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace gb {
namespace {

constexpr int kW = 240, kH = 320;

// A picture with every kind of texel: opaque, translucent and clear, in colours that change
// from texel to texel so that any shift of the sampling shows.
std::shared_ptr<const Texture> picture(int w, int h) {
  RgbaImage img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.setPixel(x, y, Rgba8{uint8_t(x * 255 / w), uint8_t(y * 255 / h), uint8_t((x * 7 + y * 13) % 256),
                               uint8_t(x % 5 == 0 ? 0 : (x + y) % 3 == 0 ? 128 : 255)});
  return std::make_shared<const Texture>(std::move(img));
}

void quad(DrawList& l, const Texture* t, RectF r, Rgba8 c) {
  Vec2 corners[4] = {{r.x, r.y}, {r.right(), r.y}, {r.right(), r.top()}, {r.x, r.top()}};
  Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  l.addQuad(t, corners, uvs, c);
}

// One software renderer on an ARGB8888 surface, as the headless screen has it.
struct Target {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  std::unique_ptr<SdlDrawer> drawer;
  explicit Target(bool shortcuts) : drawer(std::make_unique<SdlDrawer>(renderer, true, shortcuts)) {}
  ~Target() {
    drawer.reset();
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  const uint32_t* pixel(int i) const { return static_cast<const uint32_t*>(surface->pixels) + i; }
};

int differingPixels(const Target& a, const Target& b) {
  int n = 0;
  for (int i = 0; i < kW * kH; ++i) n += *a.pixel(i) != *b.pixel(i);
  return n;
}

// Every shortcut of the drawer against the drawer without them, in frames after the first
// (where the copies at the drawn size are in use): the same pixels, to the last bit.
TEST(SdlDrawerTest, TheShortcutsDrawTheSamePixelsAsThePlainCalls) {
  auto pic = picture(37, 23);
  struct Case {
    std::string name;
    std::function<void(DrawList&)> build;
    bool scaledCopy;   // the case must use a copy at the drawn size
    bool layer = false;  // and the kept layer under a translucent fill of the screen
  };
  const Rgba8 white{255, 255, 255, 255};
  std::vector<Case> cases{
      {"opaque fill of the screen over earlier drawing, translucent over it",
       [&](DrawList& l) {
         quad(l, pic.get(), {10, 10, 100, 100}, white);
         l.addRect({0, 0, kW, kH}, Rgba8{30, 60, 90, 255});
         l.addRect({20, 20, 50, 70}, Rgba8{200, 10, 10, 100});
       },
       false},
      {"a fill larger than the screen, at fractions of pixels",
       [&](DrawList& l) {
         l.addRect({-3.5f, -2.25f, kW + 7.f, kH + 4.f}, Rgba8{1, 2, 3, 255});
         quad(l, pic.get(), {5.5f, 7.25f, 37, 23}, Rgba8{255, 255, 255, 200});
       },
       false},
      {"translucent and partial fills keep what lies under them",
       [&](DrawList& l) {
         l.addRect({0, 0, kW, kH}, Rgba8{250, 250, 0, 254});
         l.addRect({0, 0, kW, kH / 2.f}, Rgba8{0, 250, 250, 255});
         l.addRect({10.3f, 11.7f, 80.6f, 40.2f}, Rgba8{9, 99, 199, 255});
       },
       false},
      {"pictures scaled up and down, tinted and faded",
       [&](DrawList& l) {
         l.addRect({0, 0, kW, kH}, Rgba8{40, 40, 40, 255});
         quad(l, pic.get(), {3.7f, 5.2f, 150.6f, 97.3f}, white);
         quad(l, pic.get(), {100, 150, 20, 13}, Rgba8{255, 128, 64, 255});
         quad(l, pic.get(), {20.5f, 200.5f, 211, 90}, Rgba8{255, 255, 255, 77});
       },
       true},
      {"a scaled picture cut by the clip or the screen's edge",
       [&](DrawList& l) {
         l.pushClip({30, 30, 60, 50});
         quad(l, pic.get(), {10, 10, 111, 69}, white);
         l.popClip();
         quad(l, pic.get(), {kW - 40.f, kH - 30.f, 111, 69}, white);
         quad(l, pic.get(), {-20, -10, 74, 46}, white);
       },
       false},
      {"a scaled picture inside the clip",
       [&](DrawList& l) {
         l.pushClip({30, 30, 200, 200});
         quad(l, pic.get(), {40, 40, 111, 69}, Rgba8{128, 255, 255, 255});
         l.popClip();
       },
       true},
      {"translucent fills of the screen straight after the clear, pictures over them",
       [&](DrawList& l) {
         l.addRect({0, 0, kW, kH}, Rgba8{43, 15, 84, 201});
         l.addRect({-1, -1, kW + 2.f, kH + 2.f}, Rgba8{200, 100, 50, 77});
         quad(l, pic.get(), {10, 10, 37, 23}, Rgba8{255, 255, 255, 201});
       },
       false},
      {"a popup over a dimmed screen",
       [&](DrawList& l) {
         l.addRect({0, 0, kW, kH}, Rgba8{30, 60, 90, 255});
         quad(l, pic.get(), {10, 10, 74, 46}, white);
         l.pushClip({0, 100, 120, 80});
         quad(l, pic.get(), {0, 90, 37, 23}, white);
         l.popClip();
         l.addRect({0, 0, kW, kH}, Rgba8{18, 6, 43, 217});
         quad(l, pic.get(), {50, 60, 140, 200}, white);
         l.addRect({60, 70, 20, 20}, Rgba8{250, 0, 0, 128});
       },
       true, true},
  };
  for (const Case& c : cases) {
    Target fast(true), plain(false);
    DrawList list;
    c.build(list);
    for (int frame = 0; frame < 3; ++frame) {
      fast.drawer->draw(list, kH);
      plain.drawer->draw(list, kH);
      SDL_RenderFlush(fast.renderer);
      SDL_RenderFlush(plain.renderer);
      EXPECT_EQ(differingPixels(fast, plain), 0) << c.name << ", frame " << frame;
    }
    EXPECT_EQ(fast.drawer->scaledCopies() > 0, c.scaledCopy) << c.name;
    EXPECT_EQ(fast.drawer->layerReused(), c.layer) << c.name;
  }
}

TEST(SdlDrawerTest, CopiesAtADrawnSizeGoWhenUnusedOrWhenTheirPictureGoes) {
  Target t(true);
  auto pic = picture(37, 23);
  auto other = picture(10, 10);
  DrawList scaled, none;
  quad(scaled, pic.get(), {0, 0, 74, 46}, Rgba8{255, 255, 255, 255});
  quad(scaled, other.get(), {100, 100, 30, 30}, Rgba8{255, 255, 255, 255});
  t.drawer->draw(scaled, kH);
  EXPECT_EQ(t.drawer->scaledCopies(), 0u) << "a size seen in one frame only is not kept";
  t.drawer->draw(scaled, kH);
  EXPECT_EQ(t.drawer->scaledCopies(), 2u);
  other.reset();
  EXPECT_EQ(t.drawer->scaledCopies(), 1u);
  for (uint64_t i = 0; i <= SdlDrawer::kScaledCopyFrames + 30; ++i) t.drawer->draw(none, kH);
  EXPECT_EQ(t.drawer->scaledCopies(), 0u);
}

TEST(SdlDrawerTest, CopiesAtADrawnSizeStayWithinTheirBytesAndTheLatestAreKept) {
  Target t(true);
  std::vector<std::shared_ptr<const Texture>> pics;
  DrawList many;
  const size_t copyBytes = size_t(kW) * kH * 4;
  const size_t fit = SdlDrawer::kScaledCopyBytes / copyBytes;
  for (size_t i = 0; i < fit + 5; ++i) {
    pics.push_back(picture(10, 10));
    DrawList one;
    quad(one, pics.back().get(), {0, 0, kW, kH}, Rgba8{255, 255, 255, 255});
    t.drawer->draw(one, kH);
    t.drawer->draw(one, kH);
    EXPECT_LE(t.drawer->scaledCopyBytes(), SdlDrawer::kScaledCopyBytes) << "picture " << i;
  }
  EXPECT_EQ(t.drawer->scaledCopies(), fit);
  // The latest picture, drawn in the last frame, kept its copy: a third frame uses it.
  DrawList last;
  quad(last, pics.back().get(), {0, 0, kW, kH}, Rgba8{255, 255, 255, 255});
  t.drawer->draw(last, kH);
  EXPECT_EQ(t.drawer->scaledCopies(), fit);
  pics.clear();
  EXPECT_EQ(t.drawer->scaledCopyBytes(), 0u);
}

// A picture that grows frame by frame is scaled as it comes: no copy is made for a size drawn once.
TEST(SdlDrawerTest, APictureThatGrowsKeepsNoCopies) {
  Target t(true);
  auto pic = picture(37, 23);
  for (int i = 0; i < 20; ++i) {
    DrawList l;
    quad(l, pic.get(), {0, 0, 40.f + float(i), 30.f + float(i)}, Rgba8{255, 255, 255, 255});
    t.drawer->draw(l, kH);
  }
  EXPECT_EQ(t.drawer->scaledCopies(), 0u);
}

}  // namespace
}  // namespace gb
