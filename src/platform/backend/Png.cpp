#include "platform/backend/Png.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>

#include "platform/Error.h"
#include "platform/backend/sdl/SurfacePixels.h"

namespace gb {
namespace {

// A write-only SDL stream that appends to a vector, so that PNGs are encoded in memory.
Sint64 vectorSize(SDL_RWops* rw) { return Sint64(static_cast<std::vector<uint8_t>*>(rw->hidden.unknown.data1)->size()); }
Sint64 vectorSeek(SDL_RWops* rw, Sint64 offset, int whence) {
  auto* v = static_cast<std::vector<uint8_t>*>(rw->hidden.unknown.data1);
  Sint64 pos = rw->hidden.unknown.data2 ? Sint64(reinterpret_cast<intptr_t>(rw->hidden.unknown.data2)) : 0;
  Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? pos : Sint64(v->size());
  Sint64 next = base + offset;
  if (next < 0) return -1;
  rw->hidden.unknown.data2 = reinterpret_cast<void*>(intptr_t(next));
  return next;
}
size_t vectorRead(SDL_RWops*, void*, size_t, size_t) { return 0; }
size_t vectorWrite(SDL_RWops* rw, const void* data, size_t size, size_t count) {
  auto* v = static_cast<std::vector<uint8_t>*>(rw->hidden.unknown.data1);
  size_t pos = size_t(reinterpret_cast<intptr_t>(rw->hidden.unknown.data2));
  size_t n = size * count;
  if (v->size() < pos + n) v->resize(pos + n);
  std::memcpy(v->data() + pos, data, n);
  rw->hidden.unknown.data2 = reinterpret_cast<void*>(intptr_t(pos + n));
  return count;
}
int vectorClose(SDL_RWops* rw) {
  SDL_FreeRW(rw);
  return 0;
}

}  // namespace

std::vector<uint8_t> encodePng(const RgbaImage& image) {
  if (image.empty()) throw Error("an empty picture cannot be encoded as PNG");
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.data()), image.width(),
                                                            image.height(), 32, image.stride(), SDL_PIXELFORMAT_RGBA32);
  if (!surface) throw Error(std::string("PNG encoding failed: ") + SDL_GetError());
  std::vector<uint8_t> out;
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) {
    SDL_FreeSurface(surface);
    throw Error(std::string("PNG encoding failed: ") + SDL_GetError());
  }
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->size = vectorSize;
  rw->seek = vectorSeek;
  rw->read = vectorRead;
  rw->write = vectorWrite;
  rw->close = vectorClose;
  rw->hidden.unknown.data1 = &out;
  rw->hidden.unknown.data2 = nullptr;
  int rc = IMG_SavePNG_RW(surface, rw, 1);
  SDL_FreeSurface(surface);
  if (rc != 0) throw Error(std::string("PNG encoding failed: ") + IMG_GetError());
  return out;
}

RgbaImage decodeImage(std::span<const uint8_t> bytes, const std::string& what) {
  if (bytes.empty()) throw Error("the picture \"" + what + "\" is empty");
  // The decoder allocates the whole picture before it looks at a pixel: the header's claim
  // (IHDR's width and height, bytes 16 to 23) is checked first.
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (bytes.size() >= 24 && std::memcmp(bytes.data(), kSignature, 8) == 0) {
    auto word = [&](size_t at) {
      return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
    };
    uint32_t w = word(16), h = word(20);
    if (uint64_t(w) * h > kMaxDecodedPixels)
      throw Error("the picture \"" + what + "\" claims " + std::to_string(w) + " × " + std::to_string(h) +
                  " pixels, more than the " + std::to_string(kMaxDecodedPixels) + " a picture may have");
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
  if (!rw) throw Error("the picture \"" + what + "\" cannot be read: " + SDL_GetError());
  SDL_Surface* loaded = IMG_Load_RW(rw, 1);
  if (!loaded) throw Error("the picture \"" + what + "\" cannot be decoded: " + IMG_GetError());
  return takeSurfacePixels(loaded, "the picture \"" + what + "\"");
}

std::optional<std::pair<int, int>> pngSize(std::span<const uint8_t> bytes) {
  static constexpr uint8_t kStart[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  if (bytes.size() < 24 || !std::equal(std::begin(kStart), std::end(kStart), bytes.begin())) return std::nullopt;
  auto word = [&](size_t at) {
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
  };
  // A file cut short shows at its end: the last chunk of every PNG file is an empty IEND.
  static constexpr uint8_t kEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};
  if (!std::equal(std::begin(kEnd), std::end(kEnd), bytes.end() - 12)) return std::nullopt;
  uint32_t w = word(16), h = word(20);
  if (w == 0 || h == 0 || w > 16384 || h > 16384) return std::nullopt;
  return std::pair{int(w), int(h)};
}

void endDecoderThread() { SDL_TLSCleanup(); }

}  // namespace gb
