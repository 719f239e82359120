#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/ui/FakeTextEngine.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/UiFixture.h"

namespace gb {
namespace {

std::string words(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += i ? " abcdefgh" : "abcdefgh";
  return s;
}

class TextTest : public test::UiFixture {
 protected:
  test::FakeTextEngine engine;
};

// The toast's label: 638 × 111.2 units inside its strip, sizes 8 to 50.
TEST_F(TextTest, BestFitFindsTheLargestFittingSizeMeasuringFewSizes) {
  const Vec2 label{638, 111.2f};
  struct Case {
    const char* name;
    std::string text;
    int expected;
  } cases[] = {
      {"a short text grows to the maximum", "Hi", 50},
      // 30 words of 8 letters: at 22, six words a line in five lines are 110 high; at 23, 115.
      {"a longer text wraps and shrinks", words(30), 22},
      {"a text that never fits takes the minimum", words(300), 8},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine.measuredSizes.clear();
    TextSettings s{c.text, "Arial.ttf"};
    EXPECT_EQ(bestFitSize(engine, s, label, 8, 50), c.expected);
    // Every size measured is a font to set up: the maximum, then either side of the boundary.
    EXPECT_LE(engine.measuredSizes.size(), 3u);
  }
}

// Advances rounded per word and a fixed gap, as hinting makes them: not proportional to the size,
// so the scaled measure mispredicts; the answer is still the largest size that fits.
class HintedTextEngine : public test::FakeTextEngine {
 public:
  float advance(const std::string& font, int size, bool bold, std::string_view text) override {
    float plain = FakeTextEngine::advance(font, size, bold, text);
    return text == " " ? std::ceil(plain * 1.7f) : std::round(plain * 0.93f) + 3;
  }
};

TEST(TextBestFitTest, EqualsTheLargestSizeThatFitsWhenWidthsDoNotScale) {
  HintedTextEngine engine;
  for (std::string text : {std::string("Hi"), std::string("abc defgh ij"), words(7), words(30)})
    for (Vec2 box : {Vec2{40, 12}, Vec2{120, 30}, Vec2{300, 41.5f}, Vec2{638, 111.2f}, Vec2{2000, 500}})
      for (bool wrap : {true, false}) {
        TextSettings s{text, "Arial.ttf"};
        s.wrap = wrap;
        int want = 6;
        for (int size = 6; size <= 60; ++size) {
          s.size = size;
          bool fits = false;
          layoutText(engine, s, box, &fits);
          if (fits) want = size;
        }
        SCOPED_TRACE(text + " in " + std::to_string(box.x) + " x " + std::to_string(box.y) + (wrap ? " wrapped" : ""));
        EXPECT_EQ(bestFitSize(engine, s, box, 6, 60), want);
      }
}

TEST_F(TextTest, LinesBreakAtNewlinesAndWrapAtWords) {
  TextSettings s{"aa bb\ncc", "Arial.ttf", 10};
  TextBlock wide = layoutText(engine, s, {30, 100});
  ASSERT_EQ(wide.runs.size(), 2u);
  EXPECT_EQ(wide.runs[0].text, "aa bb");
  EXPECT_EQ(wide.runs[1].text, "cc");
  EXPECT_FLOAT_EQ(wide.runs[1].baseline, wide.runs[0].baseline - 10);

  TextBlock narrow = layoutText(engine, s, {20, 100});
  ASSERT_EQ(narrow.runs.size(), 3u);
  EXPECT_EQ(narrow.runs[1].text, "bb");  // the space at the break is gone
  EXPECT_FLOAT_EQ(narrow.lineWidths[1], 10);

  s.wrap = false;
  EXPECT_EQ(layoutText(engine, s, {20, 100}).runs.size(), 2u);

  bool fits = true;
  s = TextSettings{"toolongword", "Arial.ttf", 10};
  layoutText(engine, s, {40, 100}, &fits);
  EXPECT_FALSE(fits);  // a word wider than the line never fits
}

TEST_F(TextTest, BoldMarkupMakesRunsOfTheirOwn) {
  TextSettings s{"<b>Привет</b> мир", "Arial.ttf", 10};
  TextBlock b = layoutText(engine, s, {500, 100});
  ASSERT_EQ(b.runs.size(), 2u);
  EXPECT_TRUE(b.runs[0].bold);
  EXPECT_EQ(b.runs[0].text, "Привет");
  EXPECT_FLOAT_EQ(b.runs[0].width, 36);  // six letters at 0.6 × 10
  EXPECT_FALSE(b.runs[1].bold);
  EXPECT_EQ(b.runs[1].text, " мир");
  EXPECT_FLOAT_EQ(b.runs[1].x, 36);

  s.richText = false;
  EXPECT_EQ(layoutText(engine, s, {500, 100}).runs[0].text, "<b>Привет</b> мир");
  s.richText = true;
  s.text = "a < b";
  EXPECT_EQ(layoutText(engine, s, {500, 100}).runs[0].text, "a < b");  // not a tag
}

TEST_F(TextTest, NineAlignmentsPlaceTheBlock) {
  // "ab" at 10: 10 wide, one line box 10 high with the baseline 8 below its top, in 100 × 40.
  struct Case {
    TextAnchor anchor;
    float x, baseline;
  } cases[] = {
      {TextAnchor::UpperLeft, 0, 32},   {TextAnchor::UpperCenter, 45, 32},  {TextAnchor::UpperRight, 90, 32},
      {TextAnchor::MiddleLeft, 0, 17},  {TextAnchor::MiddleCenter, 45, 17}, {TextAnchor::MiddleRight, 90, 17},
      {TextAnchor::LowerLeft, 0, 2},    {TextAnchor::LowerCenter, 45, 2},   {TextAnchor::LowerRight, 90, 2},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(int(c.anchor));
    TextSettings s{"ab", "Arial.ttf", 10, true, true, false, 1, int(c.anchor) % 3, int(c.anchor) / 3};
    TextBlock b = layoutText(engine, s, {100, 40});
    ASSERT_EQ(b.runs.size(), 1u);
    EXPECT_FLOAT_EQ(b.runs[0].x, c.x);
    EXPECT_FLOAT_EQ(b.runs[0].baseline, c.baseline);
  }
  // By geometry the outlines (0 to 7 above the baseline) are centred: baseline (40 − 7) / 2.
  TextSettings s{"ab", "Arial.ttf", 10, true, true, true, 1, 1, 1};
  EXPECT_FLOAT_EQ(layoutText(engine, s, {100, 40}).runs[0].baseline, 16.5f);
}

TEST_F(TextTest, LabelLaysOutOnlyWhenSomethingChanges) {
  Node* c = canvas();
  Text* t = box(c, "label", {0, 0}, {638, 111.2f})->addComponent<Text>();
  t->text = "Hi";
  t->bestFit = true;
  t->minSize = 8;
  t->maxSize = 50;
  layout();
  EXPECT_EQ(t->resolvedSize(), 50);
  DrawList list;
  DrawContext ctx{list, 1};
  t->populate(ctx);
  int calls = engine.advanceCalls, renders = engine.renders;
  list.clear();
  t->populate(ctx);
  EXPECT_EQ(engine.advanceCalls, calls);
  EXPECT_EQ(engine.renders, renders);
  EXPECT_EQ(list.commands().size(), 1u);

  t->text = words(300);
  EXPECT_EQ(t->resolvedSize(), 8);
  t->bestFit = false;
  t->fontSize = 14;
  EXPECT_EQ(t->resolvedSize(), 14);
}

}  // namespace
}  // namespace gb
