/*
 * Converts between RGBA pixels and image files held in memory, through SDL_image under Emscripten
 * and libpng elsewhere. Decoding checks the claimed size first, then reads the header, allocates
 * the picture and fills its rows in place. A libpng error is stored in PngIo and jumps back into
 * the helper that was running; the helper returns false, and its caller frees the libpng structs
 * before throwing. pngSize stands apart: it looks only at the first and last bytes and decodes
 * nothing.
 */
#include "platform/backend/Png.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <SDL_image.h>
#else
#include <png.h>
#endif

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "platform/Error.h"
#include "platform/backend/sdl/SurfacePixels.h"

namespace gb {
namespace {

// The decoder allocates the whole picture before it looks at a pixel: the header's claim
// (IHDR's width and height, bytes 16 to 23) is checked first.
void checkClaimedSize(std::span<const uint8_t> bytes, const std::string& what) {
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // Anything without a full PNG header passes unjudged here and is left for the decoding step to
  // accept or refuse.
  if (bytes.size() < 24 || std::memcmp(bytes.data(), kSignature, 8) != 0) return;
  auto word = [&](size_t at) {
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
  };
  uint32_t w = word(16), h = word(20);
  // Multiplied in 64 bits, because 65536 × 65536 would wrap to 0 in 32 bits and pass the limit.
  if (uint64_t(w) * h > kMaxDecodedPixels)
    throw Error("the picture \"" + what + "\" claims " + std::to_string(w) + " × " + std::to_string(h) +
                " pixels, more than the " + std::to_string(kMaxDecodedPixels) + " a picture may have");
}

#ifndef __EMSCRIPTEN__
// libpng itself, not SDL_image: SDL_image brings the JPEG, TIFF and WebP libraries with it, and
// loading them was a third of the dynamic loader's work at every start (pictures here are PNG).
// libpng reports errors by a long jump: only plain data lives in the frames it jumps over.
struct PngIo {
  const uint8_t* bytes = nullptr;  // reading
  size_t size = 0, at = 0;
  std::vector<uint8_t>* out = nullptr;  // writing
  char error[160] = {};
};

// libpng requires that this never returns. The message is copied before the jump because it may
// lie in a stack frame the jump discards; text beyond 159 characters is cut.
void pngFailed(png_structp png, png_const_charp message) {
  auto* io = static_cast<PngIo*>(png_get_error_ptr(png));
  std::snprintf(io->error, sizeof io->error, "%s", message);
  png_longjmp(png, 1);
}
void pngWarned(png_structp, png_const_charp) {}  // what libpng can read past does not fail the picture

void pngRead(png_structp png, png_bytep out, size_t n) {
  auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
  // Since `at` never passes `size`, the subtraction cannot wrap, while `at + n` could. png_error
  // does not return, so the copy below never reads beyond the input.
  if (n > io->size - io->at) png_error(png, "the file ends early");
  std::memcpy(out, io->bytes + io->at, n);
  io->at += n;
}

void pngWrite(png_structp png, png_bytep data, size_t n) {
  auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
  io->out->insert(io->out->end(), data, data + n);
}
void pngFlush(png_structp) {}

// Every kind of PNG as 8-bit RGBA, as SDL_image gave it: palettes and grey expanded, a
// transparent colour as clear pixels, 16 bits cut to their high byte, no gamma applied.
bool readHeader(png_structp png, png_infop info, png_uint_32* width, png_uint_32* height) {
  // Each helper sets its own jump target, because a target is valid only while the function that
  // called setjmp is still running.
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  int depth = 0, colour = 0;
  png_get_IHDR(png, info, width, height, &depth, &colour, nullptr, nullptr, nullptr);
  png_set_strip_16(png);
  if (colour == PNG_COLOR_TYPE_PALETTE || depth < 8 || png_get_valid(png, info, PNG_INFO_tRNS)) png_set_expand(png);
  if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  // Adds an opaque fourth byte only where there is no alpha channel; alpha from the file or from
  // an expanded transparent colour stays.
  png_set_filler(png, 0xff, PNG_FILLER_AFTER);
  // Must come before png_read_update_info, which settles the row layout for all the
  // transformations requested above.
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // The rows are later written straight into a 4-byte-per-pixel image, so any other row size would
  // overrun or misplace them. This failure leaves io.error empty.
  return png_get_rowbytes(png, info) == size_t(*width) * 4;
}

// The row pointers belong to the caller, so a jump out of libpng skips no destructor. Reading on
// to the end chunk makes a file cut off after its pixels fail too.
bool readRows(png_structp png, png_infop info, png_bytep* rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  png_read_end(png, info);
  return true;
}

bool writeImage(png_structp png, png_infop info, int width, int height, png_bytep* rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, info);
  return true;
}
#endif

#ifdef __EMSCRIPTEN__
// A write-only SDL stream that appends to a vector, so that PNGs are encoded in memory.
Sint64 vectorSize(SDL_RWops* rw) { return Sint64(static_cast<std::vector<uint8_t>*>(rw->hidden.unknown.data1)->size()); }
// data2 holds the write position itself as an integer, not an address. Seeking past the end is
// allowed, and the next write fills the gap with zeros.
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
// Overwrites in place and grows only as needed: with 10 bytes stored and the position at 8,
// writing 4 bytes resizes to 12. The result counts items, not bytes, as SDL expects.
size_t vectorWrite(SDL_RWops* rw, const void* data, size_t size, size_t count) {
  auto* v = static_cast<std::vector<uint8_t>*>(rw->hidden.unknown.data1);
  size_t pos = size_t(reinterpret_cast<intptr_t>(rw->hidden.unknown.data2));
  size_t n = size * count;
  if (v->size() < pos + n) v->resize(pos + n);
  std::memcpy(v->data() + pos, data, n);
  rw->hidden.unknown.data2 = reinterpret_cast<void*>(intptr_t(pos + n));
  return count;
}
// Frees only the stream; the vector belongs to encodePng, which returns it.
int vectorClose(SDL_RWops* rw) {
  SDL_FreeRW(rw);
  return 0;
}

#endif

}  // namespace

std::vector<uint8_t> encodePng(const RgbaImage& image) {
  return encodePng(image.data(), image.width(), image.height(), image.stride());
}

std::vector<uint8_t> encodePng(const uint8_t* rgba, int width, int height, int stride) {
  if (width <= 0 || height <= 0) throw Error("an empty picture cannot be encoded as PNG");
#ifdef __EMSCRIPTEN__
  // The surface borrows the caller's pixels without copying, so `rgba` must stay valid until the
  // surface is freed.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), width, height, 32, stride, SDL_PIXELFORMAT_RGBA32);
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
  // The final 1 makes SDL_image close the stream whether or not saving succeeds, so it is not
  // closed again here.
  int rc = IMG_SavePNG_RW(surface, rw, 1);
  SDL_FreeSurface(surface);
  if (rc != 0) throw Error(std::string("PNG encoding failed: ") + IMG_GetError());
  return out;
#else
  PngIo io;
  std::vector<uint8_t> out;
  io.out = &out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &io, pngFailed, pngWarned);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw Error("PNG encoding failed: out of memory");
  }
  png_set_write_fn(png, &io, pngWrite, pngFlush);
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  // Steps by stride rather than width × 4, so rows with padding at their end encode correctly.
  for (size_t y = 0; y < rows.size(); ++y) rows[y] = const_cast<png_bytep>(rgba) + y * size_t(stride);
  bool ok = writeImage(png, info, width, height, rows.data());
  // Freed on both outcomes before any throw; the error text survives because it lives in `io`, not
  // in libpng's structs.
  png_destroy_write_struct(&png, &info);
  if (!ok) throw Error(std::string("PNG encoding failed: ") + io.error);
  return out;
#endif
}

RgbaImage decodeImage(std::span<const uint8_t> bytes, const std::string& what) {
  if (bytes.empty()) throw Error("the picture \"" + what + "\" is empty");
  checkClaimedSize(bytes, what);
#ifdef __EMSCRIPTEN__
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
  if (!rw) throw Error("the picture \"" + what + "\" cannot be read: " + SDL_GetError());
  // The 1 hands over the stream, which is closed even when loading fails.
  SDL_Surface* loaded = IMG_Load_RW(rw, 1);
  if (!loaded) throw Error("the picture \"" + what + "\" cannot be decoded: " + IMG_GetError());
  return takeSurfacePixels(loaded, "the picture \"" + what + "\"");
#else
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0)
    throw Error("the picture \"" + what + "\" cannot be decoded: it is not a PNG file");
  PngIo io;
  io.bytes = bytes.data();
  io.size = bytes.size();
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &io, pngFailed, pngWarned);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    throw Error("the picture \"" + what + "\" cannot be decoded: out of memory");
  }
  png_set_read_fn(png, &io, pngRead);
  png_uint_32 width = 0, height = 0;
  bool ok = readHeader(png, info, &width, &height);
  RgbaImage img;
  if (ok) {
    // Allocated only after the header was read, as width and height are meaningless if that
    // failed.
    img = RgbaImage(int(width), int(height));
    std::vector<png_bytep> rows(height);
    for (size_t y = 0; y < rows.size(); ++y) rows[y] = img.data() + y * size_t(img.stride());
    ok = readRows(png, info, rows.data());
  }
  png_destroy_read_struct(&png, &info, nullptr);
  // A partly filled picture is dropped here, never returned. An empty error text means libpng
  // raised nothing but readHeader refused the row size.
  if (!ok) throw Error("the picture \"" + what + "\" cannot be decoded: " + (*io.error ? io.error : "unsupported layout"));
  return img;
#endif
}

// Gives the size without decoding, or nullopt for anything doubtful. A size says nothing about the
// pixel data between header and end, which can still fail in decodeImage.
std::optional<std::pair<int, int>> pngSize(std::span<const uint8_t> bytes) {
  static constexpr uint8_t kStart[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  // The 24 bytes reach to the end of the height field, and also guarantee that stepping back 12
  // from the end stays inside the data.
  if (bytes.size() < 24 || !std::equal(std::begin(kStart), std::end(kStart), bytes.begin())) return std::nullopt;
  auto word = [&](size_t at) {
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
  };
  // A file cut short shows at its end: the last chunk of every PNG file is an empty IEND.
  static constexpr uint8_t kEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};
  // Extra bytes after the end chunk are refused as well, since the match must be at the very end.
  if (!std::equal(std::begin(kEnd), std::end(kEnd), bytes.end() - 12)) return std::nullopt;
  uint32_t w = word(16), h = word(20);
  if (w == 0 || h == 0 || w > 16384 || h > 16384) return std::nullopt;
  return std::pair{int(w), int(h)};
}

// Frees what SDL keeps for the calling thread, such as its error message, so it has to run on the
// decoding thread itself, after its last SDL call.
void endDecoderThread() { SDL_TLSCleanup(); }

}  // namespace gb
