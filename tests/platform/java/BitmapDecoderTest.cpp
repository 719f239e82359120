/*
 * Checks that decodePngHeader reads the size from a PNG header and keeps the file's bytes without
 * unpacking pixels, and that it gives nothing for input with a damaged header.
 */
#include <gtest/gtest.h>

#include "platform/java/BitmapDecoder.h"
#include "platform/java/HostFixture.h"

namespace gb {
namespace {

using test::kSmallPng;

TEST(BitmapDecoderTest, APngKeepsItsBytesAndSize) {
  auto bitmap = decodePngHeader(kSmallPng);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->width, 3);
  EXPECT_EQ(bitmap->height, 2);
  EXPECT_EQ(bitmap->png, kSmallPng);
  EXPECT_TRUE(bitmap->rgba.empty());
}

TEST(BitmapDecoderTest, DamagedOrForeignBytesAreNoPicture) {
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
  };
  // Offsets follow the PNG layout: signature at 0, chunk type at 12, width at 16 to 19, CRC at 29
  // to 32. Writing 4 to b[19] turns width 3 into 4.
  for (const Case& c : std::vector<Case>{
           {"empty", [](auto& b) { b.clear(); }},
           {"cut inside the header", [](auto& b) { b.resize(20); }},
           {"another signature", [](auto& b) { b[1] = 'J'; }},
           {"header CRC wrong", [](auto& b) { b[30] ^= 1; }},
           {"width changed under its CRC", [](auto& b) { b[19] = 4; }},
           {"first chunk not IHDR", [](auto& b) { b[12] = 'X'; }},
       }) {
    SCOPED_TRACE(c.name);
    auto bytes = kSmallPng;
    c.damage(bytes);
    EXPECT_FALSE(decodePngHeader(bytes));
  }
}

}  // namespace
}  // namespace gb
