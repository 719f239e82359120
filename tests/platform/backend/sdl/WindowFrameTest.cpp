/*
 * Tables displays against requested sizes and compares the exact frame placeWindow returns. Rows
 * that leave the size open are checked again against the rules behind the numbers, so a wrong
 * expected value in the table fails too.
 */
#include "platform/backend/sdl/WindowFrame.h"

#include <gtest/gtest.h>

namespace gb {
namespace {

// The window opens wholly inside the desktop's usable area, title bar included.
TEST(WindowFrameTest, OpensInsideTheUsableAreaOfEveryDisplay) {
  struct Case {
    const char* what;
    WindowFrame usable;
    int width, height, titleBar;
    // Position and size exclude the title bar. Full HD: 1040 - 30 leaves 1010, nine tenths of that
    // is 909 high and 9/16 of it 511 wide; x is (1920 - 511) / 2 = 704.
    WindowFrame want;
  } cases[] = {
      {"a laptop with a panel at the top", {0, 27, 1366, 741}, 0, 0, 30, {503, 93, 359, 639}},
      {"a full HD desktop", {0, 0, 1920, 1040}, 0, 0, 30, {704, 80, 511, 909}},
      {"a portrait display, bounded by its width", {0, 0, 600, 2000}, 0, 0, 0, {30, 520, 540, 960}},
      {"a size asked for", {0, 0, 1920, 1080}, 1080, 720, 30, {420, 195, 1080, 720}},
      {"a size larger than the display", {100, 20, 1366, 768}, 1920, 1080, 30, {100, 50, 1920, 1080}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WindowFrame got = placeWindow(c.usable, c.width, c.height, c.titleBar);
    EXPECT_EQ(got, c.want) << got.x << "," << got.y << " " << got.width << "x" << got.height;
    // A requested size is kept even when it overflows the display, so these bounds hold only for a
    // chosen one.
    if (c.width == 0) {
      EXPECT_NEAR(double(got.height) / got.width, 16.0 / 9, 0.01);
      EXPECT_GE(got.y - c.titleBar, c.usable.y);
      EXPECT_LE(got.y + got.height, c.usable.y + c.usable.height);
      EXPECT_LE(got.x + got.width, c.usable.x + c.usable.width);
    }
  }
}

}  // namespace
}  // namespace gb
