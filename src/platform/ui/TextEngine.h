#pragma once
#include <string>
#include <string_view>

#include "platform/ui/Texture.h"

namespace gb {

struct FontMetrics {
  float ascent = 0, descent = 0, lineSkip = 0;  // pixels at the asked size; descent is negative
};

struct InkBounds {
  float minX = 0, maxX = 0, minY = 0, maxY = 0;  // glyph outlines, pixels from the pen (y up)
  bool empty = true;
};

// Measures and rasterises runs of text. The interface lays text out through it; a drawing
// backend supplies it (SDL_ttf). Fonts are resource paths ("Arial.ttf"); each call throws
// gb::Error naming the font when it cannot be opened. Texts are UTF-8 and hold no line breaks.
class TextEngine {
 public:
  virtual ~TextEngine() = default;

  virtual FontMetrics metrics(const std::string& font, int size, bool bold) = 0;
  virtual float advance(const std::string& font, int size, bool bold, std::string_view text) = 0;
  virtual InkBounds ink(const std::string& font, int size, bool bold, std::string_view text) = 0;
  // White glyphs whose alpha is the coverage, lineSkip high; cached by (text, font, size, bold).
  virtual TexturePtr render(const std::string& font, int size, bool bold, std::string_view text) = 0;

  static TextEngine* current();  // nullptr until a backend installs one
  static void install(TextEngine* engine);  // nullptr uninstalls
};

}  // namespace gb
