#include "platform/ui/ScreenPixels.h"

#include <gtest/gtest.h>

namespace gb {
namespace {

// Every pixel different, in every channel, so that a swapped channel or a shifted row shows.
RgbaImage numbered(int w, int h) {
  RgbaImage img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.setPixel(x, y, {uint8_t(10 + x), uint8_t(100 + y), uint8_t(x * 16 + y), uint8_t(200 + x - y)});
  return img;
}

// What the region would be as a picture: the pixels of `src` inside it, transparent outside.
RgbaImage regionOf(const RgbaImage& src, int x0, int y0, int w, int h) {
  RgbaImage out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (src.contains(x0 + x, y0 + y)) out.setPixel(x, y, src.pixel(x0 + x, y0 + y));
  return out;
}

TEST(ScreenPixelsTest, TurnsIntoThePictureItWasMadeFrom) {
  RgbaImage img = numbered(7, 5);
  EXPECT_EQ(ScreenPixels::of(img).toRgba(), img);
}

// A region of a region, placed into a picture, is what a blit of the same pixels gives: the
// parts off the words transparent, what falls outside the picture dropped.
TEST(ScreenPixelsTest, RegionsAndCopiesFollowTheBlitOfThePicture) {
  struct Case {
    const char* what;
    int x, y, w, h;        // the region, from the top-left corner of the 8 × 6 words
    int destX, destY;      // where it goes into a 10 × 9 picture, from the bottom left
  };
  const Case cases[] = {
      {"inside", 2, 1, 4, 3, 1, 2},
      {"reaching out on the left and the top", -3, -2, 6, 5, 0, 0},
      {"reaching out on the right and the bottom", 5, 4, 6, 5, 3, 3},
      {"around all of it", -1, -1, 10, 8, 0, 1},
      {"beside it, all transparent", 9, 0, 3, 3, 2, 2},
      {"cut by the picture on every side", 0, 0, 8, 6, 5, 6},
      {"outside the picture", 0, 0, 4, 4, 20, 20},
      {"below and left of the picture", 1, 1, 5, 5, -2, -3},
  };
  RgbaImage words = numbered(8, 6);
  ScreenPixels screen = ScreenPixels::of(words);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenPixels region = screen.region(c.x, c.y, c.w, c.h);
    ASSERT_EQ(region.width(), c.w);
    ASSERT_EQ(region.height(), c.h);
    RgbaImage expected = regionOf(words, c.x, c.y, c.w, c.h);
    EXPECT_EQ(region.toRgba(), expected);

    RgbaImage got(10, 9), want(10, 9);
    got.fill({1, 2, 3, 4});
    want.fill({1, 2, 3, 4});
    region.copyTo(got, c.destX, c.destY);
    want.blitBottomLeft(expected, c.destX, c.destY);
    EXPECT_EQ(got, want);

    // A region of that region takes from the same words.
    EXPECT_EQ(region.region(1, 1, 3, 2).toRgba(), regionOf(expected, 1, 1, 3, 2));
  }
}

}  // namespace
}  // namespace gb
