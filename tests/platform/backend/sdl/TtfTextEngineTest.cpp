#include <gtest/gtest.h>

#include <string>

#include "platform/backend/sdl/TtfTextEngine.h"

namespace gb {
namespace {

// What a run looks like at one size: everything the layout and the drawer read of it.
struct Measured {
  FontMetrics metrics;
  float advance;
  InkBounds ink;
  RgbaImage pixels;
};

Measured measure(TtfTextEngine& engine, const std::string& font, int size, bool bold, const std::string& text) {
  return {engine.metrics(font, size, bold), engine.advance(font, size, bold, text), engine.ink(font, size, bold, text),
          engine.render(font, size, bold, text)->pixels()};
}

void expectSame(const Measured& a, const Measured& b) {
  EXPECT_EQ(a.metrics.ascent, b.metrics.ascent);
  EXPECT_EQ(a.metrics.descent, b.metrics.descent);
  EXPECT_EQ(a.metrics.lineSkip, b.metrics.lineSkip);
  EXPECT_EQ(a.advance, b.advance);
  EXPECT_EQ(a.ink.minX, b.ink.minX);
  EXPECT_EQ(a.ink.maxX, b.ink.maxX);
  EXPECT_EQ(a.ink.minY, b.ink.minY);
  EXPECT_EQ(a.ink.maxY, b.ink.maxY);
  EXPECT_TRUE(a.pixels == b.pixels);
}

// The fonts share one open font per face and change its size: a size that was not set again
// would measure and draw a run at whatever size came before it.
TEST(TtfTextEngineTest, ASizeMeasuresAndDrawsAsInAFreshEngineWhateverCameBefore) {
  const std::string text = "Голос 42 voice";
  struct Case {
    std::string font;
    bool bold;
  } cases[] = {{"Arial.ttf", false}, {"Arial.ttf", true}, {"Arial-Bold.ttf", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font + (c.bold ? " bold" : ""));
    TtfTextEngine fresh;
    Measured want = measure(fresh, c.font, 23, c.bold, text);
    TtfTextEngine used;
    for (int size : {8, 50, 22, 24}) measure(used, c.font, size, c.bold, text);
    measure(used, c.font, 23, !c.bold, text);  // the other face in between
    expectSame(measure(used, c.font, 23, c.bold, text), want);
  }
}

// Every open font holds its own FreeType face and HarfBuzz tables (about 100 KB): a best-fit text
// measures many sizes, and a font opened per size kept them all.
TEST(TtfTextEngineTest, ManySizesKeepOneOpenFontPerFace) {
  TtfTextEngine engine;
  for (int size = 6; size <= 60; ++size) {
    engine.advance("Arial.ttf", size, false, "Scan");
    engine.advance("Arial.ttf", size, true, "Scan");        // the bold sibling's file
    engine.advance("Arial-Bold.ttf", size, false, "Scan");  // the same file
  }
  EXPECT_EQ(engine.openFonts(), 2u);
}

}  // namespace
}  // namespace gb
