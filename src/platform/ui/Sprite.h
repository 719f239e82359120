#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Error.h"
#include "platform/math/Vec.h"
#include "platform/scene/Reflect.h"
#include "platform/ui/Texture.h"

namespace gb {

class Node;

// Reading a pixel of a sprite whose texture the app may not read.
class TextureNotReadable : public Error {
 public:
  using Error::Error;
};

struct SpriteRect {
  float x = 0, y = 0, width = 0, height = 0;  // texture pixels, origin bottom left
  friend bool operator==(SpriteRect, SpriteRect) = default;
};

struct SpriteBorder {
  float left = 0, bottom = 0, right = 0, top = 0;  // pixels kept unstretched by nine-slicing
  bool any() const { return left > 0 || bottom > 0 || right > 0 || top > 0; }
  friend bool operator==(SpriteBorder, SpriteBorder) = default;
};

struct SpriteOptions {
  std::optional<SpriteRect> rect;      // default: the whole texture
  std::optional<SpriteBorder> border;  // default: the border listed in sprites.json, else none
  bool readable = true;
};

// A picture to draw: an area of a shared texture (the whole texture, or a cell of an atlas),
// with its nine-slice border. Sprites from the resource store are cached by path.
class Sprite {
 public:
  // "pictures/person" → the decoded PNG of the resource store; throws gb::Error naming the path
  // when it is missing or cannot be decoded, or when the rectangle leaves the texture.
  static std::shared_ptr<const Sprite> load(std::string_view path);
  static std::shared_ptr<const Sprite> load(std::string_view path, const SpriteOptions& options);  // not cached
  static std::shared_ptr<const Sprite> create(TexturePtr texture, std::string name, const SpriteOptions& options = {});
  static void clearCache();  // also forgets sprites.json (a new resource store)
  // All pictures of the resource store decoded together stay below this; one more is refused.
  static constexpr uint64_t kMaxDecodedPictureBytes = uint64_t(256) << 20;
  // Puts stored pictures into the cache at once, with their sizes from the files' headers, and
  // decodes them on other threads (decoding is most of a start-up); one drawn before it is
  // decoded is decoded then, by itself. A picture whose header is not read is left for load()
  // to report; one that fails to decode later shows clear, with an error logged.
  static void preload(const std::vector<std::string>& paths);
  // For the pictures of a screen that is far off: a decode not begun waits for decodeAhead() or a
  // draw, and pixels decoded but not yet drawn go. Paths not preloaded are passed over.
  static void postpone(const std::vector<std::string>& paths);
  // Postponed pictures decoded on other threads, ahead of their screen.
  static void decodeAhead(const std::vector<std::string>& paths);
  // The cached pictures that the fields of a node's components, and its children's, name; the
  // trees under `leaveOut` are passed over.
  static std::vector<std::string> picturesUnder(const Node& node, const std::vector<const Node*>& leaveOut = {});

  const std::string& name() const { return name_; }  // the resource path, or the given name
  const TexturePtr& texture() const { return texture_; }
  SpriteRect rect() const { return rect_; }
  SpriteBorder border() const { return border_; }
  bool readable() const { return readable_; }
  Vec2 size() const { return {rect_.width, rect_.height}; }  // pixels

  // The texture pixel at (x, y), texture coordinates with the origin at the bottom left.
  // Throws TextureNotReadable when not readable, gb::Error outside the texture. Once drawn, a
  // stored picture's colours are read from its file again: a decode per call.
  Rgba8 pixel(int x, int y) const;
  // Whether that pixel shows (alpha above 0), at no cost whether drawn or not: for hit testing.
  // Throws as pixel() does.
  bool shows(int x, int y) const;

  // The default form of a scene field: just the path, and no options of its own.
  bool plain() const { return plain_; }

 private:
  Sprite() = default;
  static std::shared_ptr<Sprite> make(TexturePtr texture, std::string name, const SpriteOptions& options);
  void checkReadable(int x, int y) const;  // throws as pixel() does
  std::string name_;
  TexturePtr texture_;
  SpriteRect rect_;
  SpriteBorder border_;
  bool readable_ = true;
  bool plain_ = false;
};

using SpritePtr = std::shared_ptr<const Sprite>;

// A sprite field: "pictures/person", or {"path", "rect": [x, y, w, h], "border": [l, b, r, t],
// "readable": false}; null for none.
template <>
struct FieldTraits<SpritePtr> {
  static void load(SpritePtr& f, const Value& v, LoadContext& ctx);
  static Value save(const SpritePtr& f);
  static void copy(SpritePtr& d, const SpritePtr& s, CopyContext&) { d = s; }
};

}  // namespace gb
