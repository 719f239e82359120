#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Vec.h"
#include "platform/ui/TextEngine.h"

namespace gb {

// Text broken into lines of styled runs, in units with the origin at the rectangle's lower-left
// corner: what a text label draws. Pure layout over a TextEngine; no drawing.
struct TextRun {
  std::string text;
  bool bold = false;
  float x = 0, baseline = 0;  // pen position of the run's start
  float width = 0;            // advance
  int line = 0;
};

struct TextBlock {
  std::vector<TextRun> runs;
  std::vector<float> lineWidths;
  int size = 0;          // the font size used
  float lineHeight = 0;  // units between baselines
  Vec2 extent;           // widest line × all lines
};

struct TextSettings {
  std::string_view text, font;
  int size = 14;
  bool richText = true, wrap = true, alignByGeometry = false;
  float lineSpacing = 1;
  int hAlign = 0, vAlign = 0;  // 0 left/upper, 1 centre/middle, 2 right/lower
};

// Lines (and runs) of `s` in a rectangle of `box` units at size s.size; `fits` tells whether
// every line is within the width and all lines within the height.
TextBlock layoutText(TextEngine& engine, const TextSettings& s, Vec2 box, bool* fits = nullptr);

// The largest size in [minSize, maxSize] at which the text fits `box`; minSize when none fits.
// Each size measured is a font to set up: the text is measured at maxSize, and the sizes next to
// where that measure, scaled, stops fitting.
int bestFitSize(TextEngine& engine, TextSettings s, Vec2 box, int minSize, int maxSize);

}  // namespace gb
