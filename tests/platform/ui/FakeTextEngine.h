#pragma once
#include <cmath>
#include <set>
#include <string>

#include "platform/ui/TextEngine.h"

namespace gb::test {

// A monospaced font with round numbers: each code point advances half the size (bold 0.6),
// lines are `size` apart with the ascent at 0.8 size; glyph outlines reach 0.7 size up and
// none below the baseline. Records the sizes it measured.
class FakeTextEngine : public TextEngine {
 public:
  FakeTextEngine() { TextEngine::install(this); }
  ~FakeTextEngine() override { TextEngine::install(nullptr); }

  static int codePoints(std::string_view s) {
    int n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
  }
  FontMetrics metrics(const std::string&, int size, bool) override {
    return {0.8f * float(size), -0.2f * float(size), float(size)};
  }
  float advance(const std::string&, int size, bool bold, std::string_view text) override {
    measuredSizes.insert(size);
    ++advanceCalls;
    return (bold ? 0.6f : 0.5f) * float(size) * float(codePoints(text));
  }
  InkBounds ink(const std::string& font, int size, bool bold, std::string_view text) override {
    float w = advance(font, size, bold, text);
    return {0, w, 0, 0.7f * float(size), text.empty()};
  }
  TexturePtr render(const std::string& font, int size, bool bold, std::string_view text) override {
    ++renders;
    int w = std::max(1, int(std::ceil(advance(font, size, bold, text))));
    RgbaImage img(w, size);
    img.fill({255, 255, 255, 255});
    return std::make_shared<const Texture>(std::move(img));
  }

  std::set<int> measuredSizes;
  int advanceCalls = 0, renders = 0;
};

}  // namespace gb::test
