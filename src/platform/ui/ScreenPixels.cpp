/*
 * Presents a rectangle of shared words as a region that may be larger than what the words cover,
 * and converts between such words and RGBA pictures. The constructor trims the part to the region;
 * region() relies on this and only shifts the part, without copying. toRgba() goes through
 * copyTo(), which clips, clears what has no words and reorders the channels.
 */
#include "platform/ui/ScreenPixels.h"

#include <algorithm>
#include <cstring>

namespace gb {

ScreenPixels::ScreenPixels(int width, int height, std::shared_ptr<const uint32_t[]> words, size_t first, int stride,
                           Part part)
    : width_(std::max(0, width)), height_(std::max(0, height)), words_(std::move(words)), first_(first),
      stride_(stride), part_(part) {
  // Only what lies inside the region counts.
  int l = std::max(part_.x, 0), t = std::max(part_.y, 0);
  int r = std::min(part_.x + part_.width, width_), b = std::min(part_.y + part_.height, height_);
  if (!words_ || r <= l || b <= t) {
    // An empty region lets go of the words at once, so that it does not keep them from being
    // reused. A part width of 0 marks this state for region().
    words_.reset();
    part_ = {};
    return;
  }
  // Cutting off the part's top or left moves its first word too, so this must come before part_ is
  // replaced: with a stride of 100, a part at (-5, -2) starts 2 * 100 + 5 = 205 words later.
  first_ += size_t(t - part_.y) * size_t(stride_) + size_t(l - part_.x);
  part_ = {l, t, r - l, b - t};
}

ScreenPixels ScreenPixels::of(const RgbaImage& image) {
  size_t n = size_t(image.width()) * size_t(image.height());
  std::shared_ptr<uint32_t[]> words(new uint32_t[std::max<size_t>(n, 1)]);
  const uint8_t* p = image.data();
  for (size_t i = 0; i < n; ++i, p += 4)
    words[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | uint32_t(p[2]);
  return {image.width(), image.height(), std::move(words), 0, image.width(), {0, 0, image.width(), image.height()}};
}

ScreenPixels ScreenPixels::region(int x, int y, int width, int height) const {
  if (part_.width == 0) return {width, height, nullptr, 0, 0, {}};
  // The part is moved to count from the new corner. A part at x = 10 seen from x = 30 lies at -20,
  // and the constructor then cuts off its first 20 columns.
  return {width, height, words_, first_, stride_, {part_.x - x, part_.y - y, part_.width, part_.height}};
}

RgbaImage ScreenPixels::toRgba() const {
  RgbaImage out(width_, height_);
  copyTo(out, 0, 0);
  return out;
}

void ScreenPixels::copyTo(RgbaImage& image, int destX, int destY) const {
  // The destination's columns and rows (from its top) that the region covers.
  int top = image.height() - (destY + height_);
  int x0 = std::max(0, destX), x1 = std::min(image.width(), destX + width_);
  int y0 = std::max(0, top), y1 = std::min(image.height(), top + height_);
  if (x0 >= x1 || y0 >= y1) return;
  for (int y = y0; y < y1; ++y) {
    uint8_t* row = image.data() + size_t(y) * size_t(image.stride());
    int sy = y - top;  // the region's own row
    // In a row without words l and r both become x1, so the first memset clears the whole row and
    // the second nothing. Otherwise the two clear what lies left and right of the part.
    bool inPart = sy >= part_.y && sy < part_.y + part_.height;
    // Transparent where the region has no words, as a blit of a picture would leave it.
    int l = inPart ? std::clamp(destX + part_.x, x0, x1) : x1;
    int r = inPart ? std::clamp(destX + part_.x + part_.width, x0, x1) : x1;
    std::memset(row + size_t(x0) * 4, 0, size_t(l - x0) * 4);
    std::memset(row + size_t(r) * 4, 0, size_t(x1 - r) * 4);
    if (l >= r) continue;
    // Clipping may put l to the right of the part's own left edge; the last term skips the words
    // cut off there.
    const uint32_t* src = words_.get() + first_ + size_t(sy - part_.y) * size_t(stride_) + size_t(l - destX - part_.x);
    uint8_t* out = row + size_t(l) * 4;
    for (int x = l; x < r; ++x, out += 4) {
      uint32_t w = *src++;
      out[0] = uint8_t(w >> 16);
      out[1] = uint8_t(w >> 8);
      out[2] = uint8_t(w);
      out[3] = uint8_t(w >> 24);
    }
  }
}

}  // namespace gb
