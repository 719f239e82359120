/*
 * Accepts a picture on the strength of its first 33 bytes, the PNG signature and the IHDR chunk,
 * and copies all the input into the bitmap unread beyond them. The size check comes first, because
 * the checks after it read fixed offsets.
 */
#include "platform/java/BitmapDecoder.h"

#include <array>

namespace gb {
namespace {

constexpr std::array<uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

uint32_t readBigEndian(std::span<const uint8_t> b, size_t at) {
  // Each byte is widened before the shift, since a byte of 0x80 or more shifted by 24 would not
  // fit an int. 00 00 01 00 reads as 256.
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | uint32_t(b[at + 3]);
}

uint32_t crc32(std::span<const uint8_t> bytes) {
  // Built once, on the first call: the CRC of each byte value, with the polynomial in reversed bit
  // order.
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t c = 0xffffffffu;
  for (uint8_t b : bytes) c = table[(c ^ b) & 0xff] ^ (c >> 8);
  return c ^ 0xffffffffu;
}

bool validDepth(uint8_t colourType, uint8_t depth) {
  switch (colourType) {
    case 0:
      return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3:
      return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6:
      return depth == 8 || depth == 16;
    default:
      return false;
  }
}

}  // namespace

std::optional<DecodedBitmap> decodePngHeader(std::span<const uint8_t> bytes) {
  // signature, then the IHDR chunk: length, type, 13 bytes of data, CRC
  constexpr size_t kHeaderEnd = 8 + 4 + 4 + 13 + 4;
  if (bytes.size() < kHeaderEnd) return std::nullopt;
  for (size_t i = 0; i < kSignature.size(); ++i)
    if (bytes[i] != kSignature[i]) return std::nullopt;
  if (readBigEndian(bytes, 8) != 13) return std::nullopt;
  if (bytes[12] != 'I' || bytes[13] != 'H' || bytes[14] != 'D' || bytes[15] != 'R') return std::nullopt;
  // The CRC covers the chunk's type and data, bytes 12 to 28, but not its length.
  if (crc32(bytes.subspan(12, 4 + 13)) != readBigEndian(bytes, 29)) return std::nullopt;
  uint32_t width = readBigEndian(bytes, 16);
  uint32_t height = readBigEndian(bytes, 20);
  uint8_t depth = bytes[24], colourType = bytes[25];
  // PNG limits both sides to 2^31 - 1, which also keeps the int32_t casts below from overflowing.
  if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu) return std::nullopt;
  if (!validDepth(colourType, depth) || bytes[26] != 0 || bytes[27] != 0 || bytes[28] > 1)
    return std::nullopt;
  DecodedBitmap bitmap;
  bitmap.width = int32_t(width);
  bitmap.height = int32_t(height);
  bitmap.png.assign(bytes.begin(), bytes.end());
  return bitmap;
}

}  // namespace gb
