/*
 * Measures text and renders it into textures with SDL_ttf. Both take their font from open(), which
 * finds the file for a name and weight and sets the shared face to the wanted size, so a returned
 * font keeps that size only until open() is asked for another. Rendered runs are cached in runs_,
 * and each texture carries a callback that can render its pixels again while the engine lives.
 */
#include "platform/backend/sdl/TtfTextEngine.h"

#include "platform/backend/sdl/SurfacePixels.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "platform/Error.h"
#include "platform/store/ResourceStore.h"

namespace gb {
namespace {
constexpr int kMaxSize = 512;
constexpr size_t kSweepAt = 512;  // cached runs before unused ones are dropped

// The next code point of UTF-8 text; malformed bytes read as U+FFFD, one at a time.
uint32_t nextCodePoint(std::string_view s, size_t& i) {
  auto byte = [&](size_t k) { return uint8_t(s[k]); };
  uint8_t b = byte(i);
  // The lead byte's high bits tell how many continuation bytes follow: 0xC3 gives 1, while a stray
  // continuation byte such as 0xA9 gives -1.
  int n = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
  if (n == 0) {
    ++i;
    return b;
  }
  if (n < 0 || i + size_t(n) >= s.size()) {
    ++i;
    return 0xFFFD;
  }
  // For C3 A9 this starts at 3, and the loop makes it (3 << 6) | 0x29 = 0xE9.
  uint32_t cp = n == 1 ? (b & 0x1F) : n == 2 ? (b & 0x0F) : (b & 0x07);
  for (int k = 1; k <= n; ++k) {
    uint8_t c = byte(i + size_t(k));
    if ((c >> 6) != 0x2) {
      // Only the lead byte is consumed, so the byte that broke the sequence is read again as a
      // start of its own.
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  i += size_t(n) + 1;
  return cp;
}

// "Sans.ttf" becomes "Sans-Bold.ttf".
std::string boldSibling(const std::string& font) {
  auto dot = font.rfind('.');
  if (dot == std::string::npos) return font + "-Bold";
  return font.substr(0, dot) + "-Bold" + font.substr(dot);
}
}  // namespace

size_t TtfTextEngine::RunHash::operator()(const RunKey& k) const {
  size_t h = std::hash<std::string>()(k.text);
  h ^= std::hash<std::string>()(k.font) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h ^ (size_t(k.size) << 1) ^ size_t(k.bold);
}

TtfTextEngine::TtfTextEngine() {
  if (TTF_Init() != 0) throw Error(std::string("text rendering cannot start: ") + TTF_GetError());
}

TtfTextEngine::~TtfTextEngine() {
  // Goes first, so that callbacks still held by textures find the engine gone; the fonts must be
  // closed before TTF_Quit.
  self_.reset();
  runs_.clear();
  for (auto& [key, face] : open_) TTF_CloseFont(face->font);
  TTF_Quit();
}

TTF_Font* TtfTextEngine::open(const std::string& font, int size, bool bold) {
  size = std::clamp(size, 1, kMaxSize);
  FontKey key{font, bold};
  auto it = faces_.find(key);
  if (it == faces_.end()) {
    bool synthetic = false;
    std::optional<std::filesystem::path> file;
    if (bold) file = ResourceStore::find(boldSibling(font));
    if (!file) {
      file = ResourceStore::find(font);
      synthetic = bold;
    }
    if (!file) throw Error("no font \"" + font + "\" in the resource store");
    // Names that resolve to the same file share a face, but synthetic bold needs its own because
    // the style is set on the font itself. faces_ keeps plain pointers to what open_ owns.
    auto face = open_.find({file->string(), synthetic});
    if (face == open_.end()) {
      TTF_Font* f = TTF_OpenFont(file->string().c_str(), size);
      if (!f) throw Error("the font \"" + font + "\" cannot be opened: " + TTF_GetError());
      if (synthetic) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
      face = open_.emplace(std::pair{file->string(), synthetic}, std::make_unique<Face>(Face{f, size})).first;
    }
    it = faces_.emplace(std::move(key), face->second.get()).first;
  }
  Face& face = *it->second;
  // Changing the size discards SDL_ttf's cached glyphs, so it is done only when needed.
  if (face.size != size) {
    if (TTF_SetFontSize(face.font, size) != 0)
      throw Error("the font \"" + font + "\" cannot be set to size " + std::to_string(size) + ": " + TTF_GetError());
    face.size = size;
  }
  return face.font;
}

FontMetrics TtfTextEngine::metrics(const std::string& font, int size, bool bold) {
  TTF_Font* f = open(font, size, bold);
  return {float(TTF_FontAscent(f)), float(TTF_FontDescent(f)), float(TTF_FontLineSkip(f))};
}

float TtfTextEngine::advance(const std::string& font, int size, bool bold, std::string_view text) {
  if (text.empty()) return 0;
  TTF_Font* f = open(font, size, bold);
  // The view need not end in a null, which SDL_ttf requires.
  scratch_.assign(text);
  int w = 0, h = 0;
  if (TTF_SizeUTF8(f, scratch_.c_str(), &w, &h) != 0)
    throw Error("the text cannot be measured in \"" + font + "\": " + TTF_GetError());
  return float(w);
}

// Sums plain glyph advances without kerning. After an advance of 10, a glyph spanning 1 to 8
// covers 11 to 18. Blank glyphs move the pen but leave the bounds alone.
InkBounds TtfTextEngine::ink(const std::string& font, int size, bool bold, std::string_view text) {
  TTF_Font* f = open(font, size, bold);
  InkBounds b;
  float pen = 0;
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = nextCodePoint(text, i);
    int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
    if (TTF_GlyphMetrics32(f, cp, &minx, &maxx, &miny, &maxy, &adv) != 0) continue;
    if (maxx > minx && maxy > miny) {
      float lo = pen + float(minx), hi = pen + float(maxx);
      if (b.empty) b = {lo, hi, float(miny), float(maxy), false};
      else b = {std::min(b.minX, lo), std::max(b.maxX, hi), std::min(b.minY, float(miny)), std::max(b.maxY, float(maxy)), false};
    }
    pen += float(adv);
  }
  return b;
}

TexturePtr TtfTextEngine::render(const std::string& font, int size, bool bold, std::string_view text) {
  if (text.empty()) return nullptr;
  probe_.font.assign(font);
  probe_.text.assign(text);
  // Clamped as in open(), so sizes 600 and 512 share one entry.
  probe_.size = std::clamp(size, 1, kMaxSize);
  probe_.bold = bold;
  if (auto it = runs_.find(probe_); it != runs_.end()) return it->second;
  RunKey key = probe_;
  RgbaImage img = renderPixels(key);
  if (runs_.size() >= kSweepAt) sweepRuns();
  // Once uploaded the run's pixels may go: the engine renders them again if asked, while it lives.
  auto again = [engine = std::weak_ptr<TtfTextEngine* const>(self_), key] {
    auto alive = engine.lock();
    if (!alive) throw Error("the text engine is gone");
    return (*alive)->renderPixels(key);
  };
  auto tex = std::make_shared<const Texture>(std::move(img), "the text \"" + key.text + "\"", std::move(again));
  runs_.emplace(std::move(key), tex);
  return tex;
}

RgbaImage TtfTextEngine::renderPixels(const RunKey& key) {
  TTF_Font* f = open(key.font, key.size, key.bold);
  SDL_Surface* s = TTF_RenderUTF8_Blended(f, key.text.c_str(), SDL_Color{255, 255, 255, 255});
  if (!s) throw Error("the text cannot be rendered in \"" + key.font + "\": " + TTF_GetError());
  return takeSurfacePixels(s, "the rendered text");
}

// A count of 1 means only the cache holds the run. When all are in use nothing goes, and the cache
// grows past kSweepAt.
void TtfTextEngine::sweepRuns() {
  std::erase_if(runs_, [](const auto& kv) { return kv.second.use_count() == 1; });
}

}  // namespace gb
