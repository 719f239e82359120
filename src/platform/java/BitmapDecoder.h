#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace gb {

// A picture as BitmapFactory hands it to Java code.
struct DecodedBitmap {
  int32_t width = 0;          // pixels
  int32_t height = 0;         // pixels
  std::vector<uint8_t> png;   // the encoded picture it was decoded from
  std::vector<uint8_t> rgba;  // 4 bytes a pixel, top row first; empty when only the header was read
};

// Turns encoded bytes into a bitmap, or nullopt when they are not a picture it knows.
using BitmapDecoder = std::function<std::optional<DecodedBitmap>(std::span<const uint8_t> bytes)>;

// The decoder that needs no image library: checks the PNG signature and the IHDR chunk (size,
// bit depth and colour type, CRC) and keeps the bytes with the width and height.
std::optional<DecodedBitmap> decodePngHeader(std::span<const uint8_t> bytes);

}  // namespace gb
