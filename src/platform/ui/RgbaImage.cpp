/*
 * Makes, reads, writes and copies pictures held as one flat array of four bytes a pixel, where
 * pixel (x, y) starts at (y * width + x) * 4. Single pixels are checked and throw when outside,
 * while a blit clips to the overlap without an error.
 */
#include "platform/ui/RgbaImage.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/Error.h"

namespace gb {
namespace {
// At this limit a row takes 65536 bytes, which fits the int of stride(), and a whole picture 16384
// * 16384 * 4 = 2^30 bytes.
constexpr int kMaxSide = 16384;
}

// The sides are checked before the casts to size_t, which would turn a negative one into a huge
// count. A side of 0 is allowed and leaves no bytes.
RgbaImage::RgbaImage(int width, int height) {
  if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide)
    throw Error("a picture of " + std::to_string(width) + " × " + std::to_string(height) +
                " pixels cannot be made (each side 0 to " + std::to_string(kMaxSide) + ")");
  width_ = width;
  height_ = height;
  bytes_.assign(size_t(width) * size_t(height) * 4, 0);
}

Rgba8 RgbaImage::pixel(int x, int y) const {
  if (!contains(x, y))
    throw Error("pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") lies outside a picture of " +
                std::to_string(width_) + " × " + std::to_string(height_));
  const uint8_t* p = &bytes_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
  return {p[0], p[1], p[2], p[3]};
}

void RgbaImage::setPixel(int x, int y, Rgba8 c) {
  if (!contains(x, y))
    throw Error("pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") lies outside a picture of " +
                std::to_string(width_) + " × " + std::to_string(height_));
  uint8_t* p = &bytes_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
  p[3] = c.a;
}

void RgbaImage::fill(Rgba8 c) {
  for (size_t i = 0; i < bytes_.size(); i += 4) {
    bytes_[i] = c.r;
    bytes_[i + 1] = c.g;
    bytes_[i + 2] = c.b;
    bytes_[i + 3] = c.a;
  }
}

void RgbaImage::blitBottomLeft(const RgbaImage& src, int destX, int destY) {
  // Clip in bottom-left coordinates, then copy row by row (rows are stored top first).
  int x0 = std::max(0, destX), x1 = std::min(width_, destX + src.width_);
  int y0 = std::max(0, destY), y1 = std::min(height_, destY + src.height_);
  if (x0 >= x1 || y0 >= y1) return;
  for (int y = y0; y < y1; ++y) {
    // Both rows are flipped, each by its own height. With a source 4 high placed at destY = 8 in a
    // picture 10 high, y = 8 copies source row 3 to row 1 and y = 9 copies row 2 to row 0; the
    // source's top two rows are dropped.
    int srcRowTop = src.height_ - 1 - (y - destY);
    int dstRowTop = height_ - 1 - y;
    std::memcpy(&bytes_[(size_t(dstRowTop) * size_t(width_) + size_t(x0)) * 4],
                &src.bytes_[(size_t(srcRowTop) * size_t(src.width_) + size_t(x0 - destX)) * 4],
                size_t(x1 - x0) * 4);
  }
}

}  // namespace gb
