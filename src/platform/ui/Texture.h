#pragma once
#include <cstdint>
#include <memory>

#include "platform/ui/RgbaImage.h"

namespace gb {

// Pixels that the interface draws with: a decoded picture or a rendered text. The pixels stay in
// memory; a drawing backend uploads them on first use and drops its copy when the texture dies.
class Texture {
 public:
  explicit Texture(RgbaImage pixels);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  int width() const { return pixels_.width(); }
  int height() const { return pixels_.height(); }
  uint64_t id() const { return id_; }  // unique for the run, never reused
  const RgbaImage& pixels() const { return pixels_; }

  // A drawing backend hears of every texture that goes away, to free its own copy.
  class ReleaseListener {
   public:
    virtual ~ReleaseListener() = default;
    virtual void textureReleased(uint64_t id) = 0;
  };
  static void addReleaseListener(ReleaseListener* l);
  static void removeReleaseListener(ReleaseListener* l);

 private:
  RgbaImage pixels_;
  uint64_t id_;
};

using TexturePtr = std::shared_ptr<const Texture>;

}  // namespace gb
