#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/RgbaImage.h"

namespace gb {

// PNG files to and from pictures in memory (libpng; in the browser build SDL_image's bundled
// decoder). Every kind of PNG decodes to 8-bit RGBA. Both throw gb::Error; `what` names the
// source in the message. A PNG larger than kMaxDecodedPixels (its header says) is refused before
// any pixel is decoded.
std::vector<uint8_t> encodePng(const RgbaImage& image);
// The same of rows of RGBA bytes that lie elsewhere, `stride` bytes from one row to the next.
std::vector<uint8_t> encodePng(const uint8_t* rgba, int width, int height, int stride);
RgbaImage decodeImage(std::span<const uint8_t> bytes, const std::string& what);
// The width and height that a PNG file's header gives, without decoding it; nothing when the
// bytes do not start and end as a whole PNG file of a sensible size does.
std::optional<std::pair<int, int>> pngSize(std::span<const uint8_t> bytes);
constexpr uint64_t kMaxDecodedPixels = 4096 * 4096;  // 64 MB decoded; an app picture is a few hundred pixels a side
// A thread of our own that decoded pictures calls this before it ends: the decoder keeps
// per-thread state (its last error text) that only it can free.
void endDecoderThread();

}  // namespace gb
