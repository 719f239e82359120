#pragma once
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>

#include "platform/ui/TextEngine.h"

struct _TTF_Font;

namespace gb {

// Text through SDL_ttf. Fonts come from the resource store and stay open once per face (the file,
// and whether its bold is synthetic), their size set for each call: every open font holds its own
// FreeType face and HarfBuzz tables, which cost more than the glyphs a change of size forgets.
// A bold run uses the font's "-Bold" sibling ("Arial-Bold.ttf") when the store has one, else a
// synthetic bold. Rendered runs are cached until nothing but the cache holds them.
class TtfTextEngine : public TextEngine {
 public:
  TtfTextEngine();  // throws gb::Error when SDL_ttf cannot start
  ~TtfTextEngine() override;
  TtfTextEngine(const TtfTextEngine&) = delete;
  TtfTextEngine& operator=(const TtfTextEngine&) = delete;

  FontMetrics metrics(const std::string& font, int size, bool bold) override;
  float advance(const std::string& font, int size, bool bold, std::string_view text) override;
  InkBounds ink(const std::string& font, int size, bool bold, std::string_view text) override;
  TexturePtr render(const std::string& font, int size, bool bold, std::string_view text) override;

  size_t cachedRuns() const { return runs_.size(); }
  size_t openFonts() const { return open_.size(); }

 private:
  _TTF_Font* open(const std::string& font, int size, bool bold);
  void sweepRuns();
  struct RunKey;
  RgbaImage renderPixels(const RunKey& key);  // throws gb::Error

  struct Face {
    _TTF_Font* font;
    int size;  // the size it is set to now
  };
  using FontKey = std::tuple<std::string, bool>;  // the font asked for, bold
  std::map<FontKey, Face*> faces_;                 // several keys may share a face
  std::map<std::pair<std::string, bool>, std::unique_ptr<Face>> open_;  // by file, synthetic bold
  struct RunKey {
    std::string font, text;
    int size;
    bool bold;
    friend bool operator==(const RunKey&, const RunKey&) = default;
  };
  struct RunHash {
    size_t operator()(const RunKey& k) const;
  };
  std::unordered_map<RunKey, TexturePtr, RunHash> runs_;
  RunKey probe_{{}, {}, 0, false};  // the key looked up, refilled in place: a cached run costs no allocation
  std::string scratch_;  // the run's text with a terminating zero, for SDL_ttf
  std::shared_ptr<TtfTextEngine* const> self_ = std::make_shared<TtfTextEngine* const>(this);  // for runs made again
};

}  // namespace gb
