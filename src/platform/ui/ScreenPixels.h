#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/ui/RgbaImage.h"

namespace gb {

// A region read back from the screen, in the drawing's own format: 32-bit words 0xAARRGGBB,
// rows top first. Reading one is a copy of rows, or no copy at all (a part of rows read
// already); turning it into an RGBA picture is left to whoever needs the picture, on any thread.
// Parts of the region off the screen are transparent. The words are shared, never changed: a
// display takes them back for a later read once no ScreenPixels holds them any more.
class ScreenPixels {
 public:
  // Where the words lie, in the region's own pixels from its top-left corner.
  struct Part {
    int x = 0, y = 0, width = 0, height = 0;
  };

  ScreenPixels() = default;
  // A region of width × height pixels whose `part` comes from `words`, the part's top-left
  // pixel at `first`, `stride` words a row.
  ScreenPixels(int width, int height, std::shared_ptr<const uint32_t[]> words, size_t first, int stride, Part part);
  static ScreenPixels of(const RgbaImage& image);  // a picture as the screen would hold it

  int width() const { return width_; }
  int height() const { return height_; }

  // The region of width × height pixels at (x, y) of this one (from the top-left corner; it may
  // reach outside, which is transparent), sharing the words.
  ScreenPixels region(int x, int y, int width, int height) const;

  RgbaImage toRgba() const;  // throws gb::Error for a region too large for a picture
  // Into `image`, the region's lower-left corner at (destX, destY) counted from the bottom
  // left, as RgbaImage::blitBottomLeft places a picture; what falls outside is dropped.
  void copyTo(RgbaImage& image, int destX, int destY) const;

 private:
  int width_ = 0, height_ = 0;
  std::shared_ptr<const uint32_t[]> words_;
  size_t first_ = 0;
  int stride_ = 0;
  Part part_;
};

}  // namespace gb
