#include <gtest/gtest.h>

#include <vector>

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

// The size read from the header must be the decoded size, and a file that would fail to decode
// for want of its end must give none (its picture is then decoded, and reported, at once).
TEST(PngTest, TheHeaderGivesTheSizeOfWholeFilesOnly) {
  auto png = encodePng(RgbaImage(37, 5));
  EXPECT_EQ(pngSize(png), (std::pair{37, 5}));
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  auto cut = png;
  cut.resize(png.size() - 1);
  auto huge = png;
  huge[16] = 0x7f;  // a width beyond any screen's
  auto zero = png;
  for (int i = 20; i < 24; ++i) zero[size_t(i)] = 0;
  auto jpeg = png;
  jpeg[1] = 'J';
  for (const Case& c : {Case{"cut short", cut}, Case{"huge", huge}, Case{"no height", zero}, Case{"not a PNG", jpeg},
                        Case{"just the header", std::vector<uint8_t>(png.begin(), png.begin() + 33)}, Case{"empty", {}}})
    EXPECT_EQ(pngSize(c.bytes), std::nullopt) << c.name;
}

}  // namespace
}  // namespace gb
