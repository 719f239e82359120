#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace gb {

struct Rgba8 {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(Rgba8, Rgba8) = default;
};

// An 8-bit RGBA picture in memory. Rows are stored top first, as in image files; pixel() and
// setPixel() take (x, y) from the top-left corner, the *BottomLeft forms from the bottom-left one.
class RgbaImage {
 public:
  RgbaImage() = default;
  RgbaImage(int width, int height);  // transparent black; throws gb::Error for negative or huge sizes

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ == 0 || height_ == 0; }

  Rgba8 pixel(int x, int y) const;  // throws gb::Error outside the picture
  void setPixel(int x, int y, Rgba8 p);
  Rgba8 pixelBottomLeft(int x, int y) const { return pixel(x, height_ - 1 - y); }
  void setPixelBottomLeft(int x, int y, Rgba8 p) { setPixel(x, height_ - 1 - y, p); }
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  // Copies `src` so that its lower-left corner lands on (destX, destY) of this picture, counted
  // from the bottom left; what falls outside is dropped.
  void blitBottomLeft(const RgbaImage& src, int destX, int destY);
  void fill(Rgba8 p);

  uint8_t* data() { return bytes_.data(); }
  const uint8_t* data() const { return bytes_.data(); }
  int stride() const { return width_ * 4; }  // bytes per row
  size_t byteSize() const { return bytes_.size(); }

  friend bool operator==(const RgbaImage&, const RgbaImage&) = default;

 private:
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> bytes_;  // width × height × 4, r g b a
};

}  // namespace gb
