#include <gtest/gtest.h>

#include "platform/Error.h"
#include "platform/backend/Png.h"

namespace gb {
namespace {

TEST(PngTest, RoundTripKeepsEveryPixelAndItsAlpha) {
  RgbaImage img(3, 2);
  img.setPixel(0, 0, {255, 0, 0, 255});
  img.setPixel(2, 0, {0, 0, 255, 1});
  img.setPixel(1, 1, {10, 20, 30, 128});
  auto png = encodePng(img);
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png[1], 'P');
  EXPECT_EQ(decodeImage(png, "round trip"), img);
}

TEST(PngTest, BadInputFailsWithItsName) {
  const uint8_t junk[] = {1, 2, 3, 4, 5};
  try {
    decodeImage(junk, "pictures/junk");
    FAIL() << "decoded junk";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("pictures/junk"), std::string::npos);
  }
  EXPECT_THROW(decodeImage({}, "empty"), Error);
  EXPECT_THROW(encodePng(RgbaImage()), Error);
  EXPECT_THROW(RgbaImage(-1, 4), Error);
}

}  // namespace
}  // namespace gb
