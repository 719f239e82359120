#include "platform/backend/sdl/SdlDrawer.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace gb {
namespace {

constexpr int kW = 240, kH = 320;

// A picture with every kind of texel: opaque, translucent and clear, in colours that change
// from texel to texel so that any shift of the sampling shows.
RgbaImage picturePixels(int w, int h) {
  RgbaImage img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.setPixel(x, y, Rgba8{uint8_t(x * 255 / w), uint8_t(y * 255 / h), uint8_t((x * 7 + y * 13) % 256),
                               uint8_t(x % 5 == 0 ? 0 : (x + y) % 3 == 0 ? 128 : 255)});
  return img;
}

// As a stored picture is: its pixels go once uploaded and are made again when asked for.
std::shared_ptr<const Texture> picture(int w, int h, int* madeAgain = nullptr) {
  return std::make_shared<const Texture>(picturePixels(w, h), "picture", [w, h, madeAgain] {
    if (madeAgain) ++*madeAgain;
    return picturePixels(w, h);
  });
}

// A text run's shape: clear rows and columns around the glyphs, clear gaps between them.
RgbaImage borderedPixels(int w, int h) {
  RgbaImage img = picturePixels(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (y < 4 || y >= h - 6 || x < 3 || x >= w - 2) img.setPixel(x, y, Rgba8{uint8_t(x * 9), 200, 50, 0});
  return img;
}
std::shared_ptr<const Texture> bordered(int w, int h) {
  return std::make_shared<const Texture>(borderedPixels(w, h), "bordered", [w, h] { return borderedPixels(w, h); });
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
  auto run = bordered(41, 19);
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
  cases.push_back({"pictures with a clear border at their own size: tinted, faded, clipped, at the edge, in a layer",
                   [&](DrawList& l) {
                     l.addRect({0, 0, kW, kH}, Rgba8{200, 220, 240, 255});
                     quad(l, run.get(), {10, 10, 41, 19}, Rgba8{42, 16, 87, 255});
                     quad(l, run.get(), {30, 15, 41, 19}, Rgba8{255, 255, 255, 140});
                     l.pushClip({60, 60, 20, 12});
                     quad(l, run.get(), {55, 55, 41, 19}, Rgba8{42, 16, 87, 200});
                     l.popClip();
                     quad(l, run.get(), {kW - 20.f, -8, 41, 19}, Rgba8{42, 16, 87, 255});
                     l.beginLayer(128);
                     quad(l, run.get(), {100, 200, 41, 19}, Rgba8{42, 16, 87, 255});
                     l.endLayer();
                   },
                   false});
  cases.push_back({"two screens fading as layers, the lower one kept",
                   [&](DrawList& l) {
                     l.beginLayer(160);
                     l.addRect({0, 0, kW, kH}, Rgba8{43, 15, 84, 255});
                     quad(l, pic.get(), {10, 10, 74, 46}, white);
                     quad(l, pic.get(), {30, 20, 74, 46}, white);
                     l.endLayer();
                     l.beginLayer(95);
                     l.addRect({-5, -5, kW + 10.f, kH + 10.f}, Rgba8{43, 15, 84, 255});
                     quad(l, pic.get(), {40, 100, 37.5f, 23.5f}, Rgba8{255, 200, 100, 255});
                     l.pushClip({0, 0, 60, 120});
                     quad(l, pic.get(), {20, 90, 74, 46}, white);
                     l.popClip();
                     l.endLayer();
                   },
                   false});  // kept from the second frame on, so its pictures are not drawn twice
  cases.push_back({"a clipped layer without a background, a layer in it, over a picture",
                   [&](DrawList& l) {
                     l.addRect({0, 0, kW, kH}, Rgba8{200, 220, 240, 255});
                     quad(l, pic.get(), {0, 0, 120, 160}, white);
                     l.pushClip({15, 15, 150, 200});
                     l.beginLayer(128);
                     quad(l, pic.get(), {10, 10, 74, 46}, white);
                     l.addRect({40, 30, 60, 60}, Rgba8{250, 10, 10, 200});
                     l.beginLayer(64);
                     l.addRect({50, 40, 90, 30}, Rgba8{10, 250, 10, 255});
                     l.endLayer();
                     l.endLayer();
                     l.popClip();
                   },
                   true});
  cases.push_back({"a popup over a screen fading as a layer",
                   [&](DrawList& l) {
                     l.beginLayer(200);
                     l.addRect({0, 0, kW, kH}, Rgba8{30, 60, 90, 255});
                     quad(l, pic.get(), {10, 10, 74, 46}, white);
                     l.endLayer();
                     l.addRect({0, 0, kW, kH}, Rgba8{18, 6, 43, 217});
                     quad(l, pic.get(), {50, 60, 140, 200}, white);
                   },
                   true, true});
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

// A picture is in memory once: the renderer's copy. A second renderer has it made again, the
// copies at drawn size are made from the renderer's, and what hit testing reads stays.
TEST(SdlDrawerTest, AnUploadedPictureLetsItsPixelsGoAndAnotherRendererHasThemMadeAgain) {
  int madeAgain = 0;
  auto pic = picture(37, 23, &madeAgain);
  auto text = std::make_shared<const Texture>(picturePixels(8, 8));  // cannot be made again
  DrawList l;
  quad(l, pic.get(), {3, 4, 74, 46}, Rgba8{255, 255, 255, 255});
  quad(l, text.get(), {100, 100, 8, 8}, Rgba8{255, 255, 255, 255});
  Target first(true), second(false);
  first.drawer->draw(l, kH);
  EXPECT_TRUE(pic->pixelsDropped());
  EXPECT_FALSE(text->pixelsDropped());
  EXPECT_EQ(madeAgain, 0);
  const RgbaImage expected = picturePixels(37, 23);
  for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {3, 0}, {1, 1}, {36, 22}})
    EXPECT_EQ(pic->shows(x, y), expected.pixel(x, y).a != 0) << x << ", " << y;
  EXPECT_FALSE(pic->shows(37, 0));
  EXPECT_FALSE(pic->shows(0, -1));

  first.drawer->draw(l, kH);  // the copy at the drawn size, from the renderer's pixels
  EXPECT_EQ(first.drawer->scaledCopies(), 1u);
  EXPECT_EQ(madeAgain, 0);
  second.drawer->draw(l, kH);
  EXPECT_EQ(madeAgain, 1);
  EXPECT_TRUE(pic->pixelsDropped());
  SDL_RenderFlush(first.renderer);
  SDL_RenderFlush(second.renderer);
  EXPECT_EQ(differingPixels(first, second), 0);
  EXPECT_EQ(pic->pixels(), expected);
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
  t.drawer->draw(none, kH);
  EXPECT_EQ(t.drawer->scaledCopies(), 0u) << "a frame without the picture lets its copy go";
  EXPECT_EQ(t.drawer->scaledCopyBytes(), 0u);
  DrawList back;
  quad(back, pic.get(), {0, 0, 74, 46}, Rgba8{255, 255, 255, 255});
  t.drawer->draw(back, kH);
  EXPECT_EQ(t.drawer->scaledCopies(), 0u) << "back on screen: scaled as it comes for a frame";
  t.drawer->draw(back, kH);
  EXPECT_EQ(t.drawer->scaledCopies(), 1u);
}

// Beyond their bytes, a frame's further pictures are scaled as they come; the copies of pictures
// gone from the screen leave their room.
TEST(SdlDrawerTest, CopiesAtADrawnSizeStayWithinTheirBytes) {
  Target t(true);
  std::vector<std::shared_ptr<const Texture>> pics;
  DrawList many, other;
  const size_t copyBytes = size_t(kW) * kH * 4;
  const size_t fit = SdlDrawer::kScaledCopyBytes / copyBytes;
  for (size_t i = 0; i < fit + 5; ++i) {
    pics.push_back(picture(10, 10));
    quad(i < fit ? many : other, pics.back().get(), {0, 0, kW, kH}, Rgba8{255, 255, 255, 255});
  }
  quad(many, pics.back().get(), {0, 0, kW, kH}, Rgba8{255, 255, 255, 255});
  for (int frame = 0; frame < 3; ++frame) {
    t.drawer->draw(many, kH);
    EXPECT_LE(t.drawer->scaledCopyBytes(), SdlDrawer::kScaledCopyBytes);
  }
  EXPECT_EQ(t.drawer->scaledCopies(), fit) << "the last picture found no room";
  t.drawer->draw(other, kH);
  t.drawer->draw(other, kH);
  EXPECT_EQ(t.drawer->scaledCopies(), 5u);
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

// Each size of a growing picture comes back when its animation plays again, never in the next
// frame: copies made then would only push one another out, each one drawn once.
TEST(SdlDrawerTest, AGrowingPictureKeepsNoCopiesWhenItsAnimationPlaysAgain) {
  Target t(true);
  auto pic = picture(37, 23);
  DrawList none;
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 10; ++i) {
      DrawList l;
      quad(l, pic.get(), {0, 0, 40.f + float(i), 30.f + float(i)}, Rgba8{255, 255, 255, 255});
      t.drawer->draw(l, kH);
    }
    t.drawer->draw(none, kH);
    EXPECT_EQ(t.drawer->scaledCopies(), 0u) << "round " << round;
  }
}

Rgba8 at(const Target& t, int x, int yFromBottom) {
  uint32_t p = *t.pixel((kH - 1 - yFromBottom) * kW + x);
  return Rgba8{uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)};
}

int channelDistance(Rgba8 p, double r, double g, double b) {
  return int(std::lround(std::max({std::fabs(p.r - r), std::fabs(p.g - g), std::fabs(p.b - b)})));
}

// A fading group drawn as one layer against the arithmetic of one picture blended once: under
// opaque and translucent squares that overlap, over a background of another colour.
TEST(SdlDrawerTest, ALayerBlendsAsOnePictureWhereItsElementsOverlap) {
  const Rgba8 under{200, 220, 240, 255}, back{43, 15, 84, 255}, red{250, 10, 10, 255}, green{10, 250, 10, 255};
  struct Case {
    std::string name;
    bool background;  // the group starts with an opaque fill of the screen
    uint8_t squareAlpha;
  };
  const Case cases[]{{"opaque squares on the group's background", true, 255},
                     {"translucent squares on the group's background", true, 150},
                     {"translucent squares and no background", false, 150}};
  for (const Case& c : cases)
    for (uint8_t alpha : {uint8_t(40), uint8_t(128), uint8_t(230)}) {
      DrawList l;
      l.addRect({0, 0, kW, kH}, under);
      l.beginLayer(alpha);
      if (c.background) l.addRect({0, 0, kW, kH}, back);
      l.addRect({20, 20, 100, 100}, Rgba8{red.r, red.g, red.b, c.squareAlpha});
      l.addRect({70, 70, 100, 100}, Rgba8{green.r, green.g, green.b, c.squareAlpha});
      l.endLayer();
      Target t(false);
      t.drawer->draw(l, kH);
      SDL_RenderFlush(t.renderer);
      // The group's own picture at full alpha, colours times coverage, then blended once.
      auto expect = [&](bool inRed, bool inGreen, int x, int y) {
        double a = alpha / 255.0, s = c.squareAlpha / 255.0;
        double cov = c.background ? 1 : 0, col[3] = {0, 0, 0};
        const Rgba8* layers[] = {c.background ? &back : nullptr, inRed ? &red : nullptr, inGreen ? &green : nullptr};
        for (int k = 0; k < 3; ++k) {
          if (!layers[k]) continue;
          double la = k == 0 ? 1 : s;
          const uint8_t ch[3] = {layers[k]->r, layers[k]->g, layers[k]->b};
          for (int i = 0; i < 3; ++i) col[i] = ch[i] * la + col[i] * (1 - la);
          cov = la + cov * (1 - la);
        }
        const uint8_t u[3] = {under.r, under.g, under.b};
        double out[3];
        for (int i = 0; i < 3; ++i) out[i] = col[i] * a + u[i] * (1 - cov * a);
        return channelDistance(at(t, x, y), out[0], out[1], out[2]);
      };
      std::string what = c.name + ", layer alpha " + std::to_string(alpha);
      EXPECT_LE(expect(false, false, 5, 5), 1) << what << ": the bare group";
      EXPECT_LE(expect(true, false, 30, 30), 2) << what << ": the lower square alone";
      EXPECT_LE(expect(true, true, 100, 100), 2) << what << ": where the upper square covers the lower one";
      EXPECT_LE(expect(false, true, 150, 150), 2) << what << ": the upper square alone";
    }
}

// What the layer changes against each element faded on its own: nothing on the group's bare
// background, and a·(1 − a)·(picture − under) at most where one picture lies straight on it.
TEST(SdlDrawerTest, ALayerDiffersFromElementsFadedOneByOneOnlyWhereTheyLie) {
  const Rgba8 under{200, 220, 240, 255}, back{43, 15, 84, 255};
  for (uint8_t alpha : {uint8_t(40), uint8_t(128), uint8_t(230)}) {
    DrawList layered, oneByOne;
    for (DrawList* l : {&layered, &oneByOne}) l->addRect({0, 0, kW, kH}, under);
    layered.beginLayer(alpha);
    layered.addRect({0, 0, kW, kH}, back);
    layered.addRect({20, 20, 100, 100}, Rgba8{250, 10, 10, 255});
    layered.endLayer();
    oneByOne.addRect({0, 0, kW, kH}, Rgba8{back.r, back.g, back.b, alpha});
    oneByOne.addRect({20, 20, 100, 100}, Rgba8{250, 10, 10, alpha});
    Target a(false), b(false);
    a.drawer->draw(layered, kH);
    b.drawer->draw(oneByOne, kH);
    SDL_RenderFlush(a.renderer);
    SDL_RenderFlush(b.renderer);
    EXPECT_LE(channelDistance(at(a, 5, 5), at(b, 5, 5).r, at(b, 5, 5).g, at(b, 5, 5).b), 1) << int(alpha);
    double f = alpha / 255.0 * (1 - alpha / 255.0);
    double bound = f * std::max({std::abs(250 - under.r), std::abs(10 - under.g), std::abs(10 - under.b)});
    Rgba8 p = at(b, 50, 50);
    EXPECT_LE(channelDistance(at(a, 50, 50), p.r, p.g, p.b), int(std::ceil(bound)) + 1) << int(alpha);
  }
}

// The kept layer of a group is composed again as soon as anything in it changes, and only then;
// its alpha alone blends it anew. A frame without the group gives its pixels back.
TEST(SdlDrawerTest, ALayerIsComposedAgainOnlyWhenItsContentChanges) {
  auto pic = picture(37, 23);
  Target fast(true), plain(false);
  auto frame = [&](uint8_t alpha, float x, Rgba8 tint) {
    DrawList l;
    l.addRect({0, 0, kW, kH}, Rgba8{10, 20, 30, 255});
    l.beginLayer(alpha);
    l.addRect({0, 0, kW, kH}, Rgba8{43, 15, 84, 255});
    quad(l, pic.get(), {x, 10, 37, 23}, tint);
    l.endLayer();
    fast.drawer->draw(l, kH);
    plain.drawer->draw(l, kH);
    SDL_RenderFlush(fast.renderer);
    SDL_RenderFlush(plain.renderer);
    EXPECT_EQ(differingPixels(fast, plain), 0) << "alpha " << int(alpha) << ", x " << x;
    return fast.drawer->groupLayersComposed();
  };
  const Rgba8 white{255, 255, 255, 255};
  EXPECT_EQ(frame(100, 10, white), 1u);
  EXPECT_EQ(frame(100, 10, white), 0u) << "unchanged: kept";
  EXPECT_EQ(frame(180, 10, white), 0u) << "another alpha only blends it otherwise";
  EXPECT_EQ(frame(180, 11, white), 1u) << "a picture moved";
  EXPECT_EQ(frame(180, 11, Rgba8{255, 0, 0, 255}), 1u) << "a picture tinted";
  EXPECT_EQ(fast.drawer->groupLayers(), 1u);
  DrawList none;
  none.addRect({0, 0, kW, kH}, Rgba8{10, 20, 30, 255});
  fast.drawer->draw(none, kH);
  EXPECT_EQ(fast.drawer->groupLayers(), 0u);
}

// A translucent layer is read back to be composed (a whole screen of words); once no layer is
// drawn, those words go too.
TEST(SdlDrawerTest, TheReadBackOfTranslucentLayersGoesWithTheLastLayer) {
  auto pic = picture(37, 23);
  Target fast(true);
  DrawList l;
  l.addRect({0, 0, kW, kH}, Rgba8{10, 20, 30, 255});
  l.beginLayer(120);
  quad(l, pic.get(), {10, 10, 37, 23}, Rgba8{255, 255, 255, 255});
  l.endLayer();
  fast.drawer->draw(l, kH);
  EXPECT_GE(fast.drawer->layerReadBackBytes(), size_t(kW * kH * 4));
  DrawList none;
  none.addRect({0, 0, kW, kH}, Rgba8{10, 20, 30, 255});
  fast.drawer->draw(none, kH);
  EXPECT_EQ(fast.drawer->layerReadBackBytes(), 0u);
}

}  // namespace
}  // namespace gb
