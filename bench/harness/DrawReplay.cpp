/*
 * Defines SDL's drawing functions over the library's own, so that calls made while a recorder is
 * active are noted and then forwarded. A recorder is made for one renderer; beginFrame empties its
 * lists and opens recording, the wrappers append an Op for each call they accept, endFrame closes
 * it, and replay issues the list again. Vertices, indices and pixels are copied into shared
 * arrays, and each Op holds offsets into them. Replay calls the library's functions directly, so
 * it never passes through the wrappers again.
 */
#include "harness/DrawReplay.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace gb::bench {
namespace {
// The recorder constructed last is the active one. Destroying an older recorder leaves this alone,
// because the destructor clears it only when it points to the object being destroyed.
DrawReplay* gActive = nullptr;

// SDL's own definition of a function that this program defines over it.
template <class F>
F sdlOwn(F, const char* name) {
  // RTLD_NEXT searches the libraries loaded after this program, so it skips the definition of the
  // same name below. Calling the function by name would lead back into the wrapper and recurse.
  void* p = dlsym(RTLD_NEXT, name);
  if (!p) {
    std::fprintf(stderr, "bench: SDL has no %s\n", name);
    std::abort();
  }
  return reinterpret_cast<F>(p);
}
// The static makes the lookup happen once for each place that uses the macro, at its first run.
// The address of fn serves only to give the pointer its type; the name finds the function.
#define GB_REAL(fn) static const auto real_##fn = ::gb::bench::sdlOwn(&fn, #fn)

// Calls on other renderers are still forwarded but give null here, so a second renderer in the
// same program does not mix its drawing into the recording.
DrawReplay* recorderFor(SDL_Renderer* r) {
  DrawReplay* rec = DrawReplay::recording();
  return rec && rec->renderer() == r ? rec : nullptr;
}
}  // namespace

DrawReplay::DrawReplay(SDL_Renderer* renderer) : renderer_(renderer) {
  // Room is taken up front so that recording a frame of usual size does not grow these vectors
  // while the frame is timed. Clearing them in beginFrame keeps the capacity.
  ops_.reserve(4096);
  vertices_.reserve(1 << 16);
  indices_.reserve(1 << 17);
  gActive = this;
}

DrawReplay::~DrawReplay() {
  if (gActive == this) gActive = nullptr;
}

DrawReplay* DrawReplay::recording() { return gActive && gActive->recording_ ? gActive : nullptr; }

void DrawReplay::beginFrame() {
  ops_.clear();
  vertices_.clear();
  indices_.clear();
  bytes_.clear();
  // Must be reset together with vertices_. If the next frame passed the same array and count, the
  // copy would be skipped with nothing stored, and the subtraction that finds firstVertex would
  // wrap below zero.
  lastVertices_ = nullptr;
  lastVertexCount_ = 0;
  recording_ = true;
}

void DrawReplay::endFrame() { recording_ = false; }

void DrawReplay::record(const Op& op) { ops_.push_back(op); }

void DrawReplay::recordGeometry(SDL_Texture* texture, const SDL_Vertex* vertices, int vertexCount, const int* indices,
                                int indexCount) {
  Op op{Op::Geometry};
  op.texture = texture;
  // Consecutive calls with the same pointer and count share one stored copy, on the understanding
  // that the array keeps its contents between them. Otherwise each call would copy the whole array
  // again.
  if (vertices != lastVertices_ || vertexCount != lastVertexCount_) {
    lastVertices_ = vertices;
    lastVertexCount_ = vertexCount;
    vertices_.insert(vertices_.end(), vertices, vertices + vertexCount);
  }
  // Counts back from the end, which works whether or not a copy was just made. Two calls on one
  // array of 400 vertices both get 400 - 400 = 0; a following array of 100 gets 500 - 100 = 400.
  op.firstVertex = vertices_.size() - size_t(vertexCount);
  op.vertexCount = size_t(vertexCount);
  op.indexed = indices != nullptr;
  if (indices) {
    // An offset and not a pointer, because the vector may move its memory as it grows. The index
    // values need no change: replay passes the address of the op's first vertex as the base.
    op.firstIndex = indices_.size();
    op.indexCount = size_t(indexCount);
    indices_.insert(indices_.end(), indices, indices + indexCount);
  }
  ops_.push_back(op);
}

void DrawReplay::recordTargetUpdate(SDL_Texture* texture, const void* pixels, int pitch) {
  int h = 0;
  if (SDL_QueryTexture(texture, nullptr, nullptr, nullptr, &h) != 0) return;
  Op op{Op::UpdateTarget};
  op.texture = texture;
  op.pitch = pitch;
  op.firstByte = bytes_.size();
  // The pitch counts the bytes of a whole row, padding included, so a pitch of 4320 and a height
  // of 100 give 432,000 bytes. The caller's buffer must hold that many.
  op.byteCount = size_t(pitch) * size_t(h);
  const auto* p = static_cast<const uint8_t*>(pixels);
  bytes_.insert(bytes_.end(), p, p + op.byteCount);
  ops_.push_back(op);
}

// Nothing is reset beforehand: the calls start from the render state that the recorded frame, or
// the last replay, left behind. Textures are kept as bare pointers, so those used by the frame
// must still exist.
void DrawReplay::replay() const {
  GB_REAL(SDL_SetRenderTarget);
  GB_REAL(SDL_RenderReadPixels);
  GB_REAL(SDL_UpdateTexture);
  GB_REAL(SDL_RenderClear);
  GB_REAL(SDL_RenderSetClipRect);
  GB_REAL(SDL_SetRenderDrawBlendMode);
  GB_REAL(SDL_SetRenderDrawColor);
  GB_REAL(SDL_RenderFillRectF);
  GB_REAL(SDL_RenderFillRect);
  GB_REAL(SDL_RenderCopyF);
  GB_REAL(SDL_RenderCopyExF);
  GB_REAL(SDL_RenderCopy);
  GB_REAL(SDL_SetTextureColorMod);
  GB_REAL(SDL_SetTextureAlphaMod);
  GB_REAL(SDL_SetTextureBlendMode);
  GB_REAL(SDL_RenderGeometry);
  SDL_Renderer* r = renderer_;
  for (const Op& op : ops_) {
    switch (op.kind) {
      case Op::Clear: real_SDL_RenderClear(r); break;
      case Op::Clip: real_SDL_RenderSetClipRect(r, &op.rect); break;
      case Op::NoClip: real_SDL_RenderSetClipRect(r, nullptr); break;
      case Op::Blend: real_SDL_SetRenderDrawBlendMode(r, op.blend); break;
      case Op::Color: real_SDL_SetRenderDrawColor(r, op.r, op.g, op.b, op.a); break;
      case Op::FillRectF: real_SDL_RenderFillRectF(r, op.hasDst ? &op.dst : nullptr); break;
      // Integer rectangles share the fields of Op: a fill keeps its rectangle in src, while Copy
      // keeps its destination in rect, since dst holds floats.
      case Op::FillRect: real_SDL_RenderFillRect(r, op.hasSrc ? &op.src : nullptr); break;
      case Op::CopyF: real_SDL_RenderCopyF(r, op.texture, op.hasSrc ? &op.src : nullptr, op.hasDst ? &op.dst : nullptr); break;
      case Op::CopyExF:
        // A null centre makes SDL turn the copy about the middle of its destination. The wrapper
        // refuses to record any other centre.
        real_SDL_RenderCopyExF(r, op.texture, op.hasSrc ? &op.src : nullptr, op.hasDst ? &op.dst : nullptr, op.angle,
                               nullptr, op.flip);
        break;
      case Op::Copy: real_SDL_RenderCopy(r, op.texture, op.hasSrc ? &op.src : nullptr, op.hasDst ? &op.rect : nullptr); break;
      case Op::ColorMod: real_SDL_SetTextureColorMod(op.texture, op.r, op.g, op.b); break;
      case Op::AlphaMod: real_SDL_SetTextureAlphaMod(op.texture, op.a); break;
      case Op::TextureBlend: real_SDL_SetTextureBlendMode(op.texture, op.blend); break;
      case Op::Geometry:
        real_SDL_RenderGeometry(r, op.texture, vertices_.data() + op.firstVertex, int(op.vertexCount),
                                op.indexed ? indices_.data() + op.firstIndex : nullptr, int(op.indexCount));
        break;
      case Op::Target: real_SDL_SetRenderTarget(r, op.texture); break;
      case Op::ReadPixels:
        // The pixels are read only for the cost of reading them and are then dropped. The buffer
        // keeps its capacity, so later replays of the same size do not allocate.
        readBack_.resize(op.byteCount);
        real_SDL_RenderReadPixels(r, op.hasSrc ? &op.src : nullptr, op.format, readBack_.data(), op.pitch);
        break;
      // Writes the bytes saved from the recorded frame, not those that a ReadPixels op of this
      // replay has just fetched.
      case Op::UpdateTarget: real_SDL_UpdateTexture(op.texture, nullptr, bytes_.data() + op.firstByte, op.pitch); break;
    }
  }
}

}  // namespace gb::bench

// SDL's drawing calls, recorded for the renderer under measurement and passed on to SDL.
using gb::bench::DrawReplay;
using Op = DrawReplay::Op;

extern "C" {

int SDL_RenderClear(SDL_Renderer* r) {
  GB_REAL(SDL_RenderClear);
  if (auto* rec = gb::bench::recorderFor(r)) rec->record(Op{Op::Clear});
  return real_SDL_RenderClear(r);
}

int SDL_RenderSetClipRect(SDL_Renderer* r, const SDL_Rect* rect) {
  GB_REAL(SDL_RenderSetClipRect);
  if (auto* rec = gb::bench::recorderFor(r)) {
    Op op{rect ? Op::Clip : Op::NoClip};
    // The rectangle is copied by value, since the caller's may be gone by the time of the replay.
    if (rect) op.rect = *rect;
    rec->record(op);
  }
  return real_SDL_RenderSetClipRect(r, rect);
}

int SDL_SetRenderDrawBlendMode(SDL_Renderer* r, SDL_BlendMode mode) {
  GB_REAL(SDL_SetRenderDrawBlendMode);
  if (auto* rec = gb::bench::recorderFor(r)) {
    Op op{Op::Blend};
    op.blend = mode;
    rec->record(op);
  }
  return real_SDL_SetRenderDrawBlendMode(r, mode);
}

int SDL_SetRenderDrawColor(SDL_Renderer* r, Uint8 red, Uint8 green, Uint8 blue, Uint8 alpha) {
  GB_REAL(SDL_SetRenderDrawColor);
  if (auto* rec = gb::bench::recorderFor(r)) {
    Op op{Op::Color};
    op.r = red, op.g = green, op.b = blue, op.a = alpha;
    rec->record(op);
  }
  return real_SDL_SetRenderDrawColor(r, red, green, blue, alpha);
}

int SDL_RenderFillRectF(SDL_Renderer* r, const SDL_FRect* rect) {
  GB_REAL(SDL_RenderFillRectF);
  if (auto* rec = gb::bench::recorderFor(r)) {
    Op op{Op::FillRectF};
    // Null means the whole target to SDL, which is not the same as an empty rectangle, so the flag
    // is kept beside the value and replay passes null again.
    op.hasDst = rect != nullptr;
    if (rect) op.dst = *rect;
    rec->record(op);
  }
  return real_SDL_RenderFillRectF(r, rect);
}

int SDL_RenderFillRect(SDL_Renderer* r, const SDL_Rect* rect) {
  GB_REAL(SDL_RenderFillRect);
  if (auto* rec = gb::bench::recorderFor(r)) {
    Op op{Op::FillRect};
    op.hasSrc = rect != nullptr;
    if (rect) op.src = *rect;
    rec->record(op);
  }
  return real_SDL_RenderFillRect(r, rect);
}

int SDL_RenderCopyF(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* src, const SDL_FRect* dst) {
  GB_REAL(SDL_RenderCopyF);
  if (auto* rec = gb::bench::recorderFor(r)) {
    Op op{Op::CopyF};
    op.texture = t;
    op.hasSrc = src != nullptr;
    op.hasDst = dst != nullptr;
    if (src) op.src = *src;
    if (dst) op.dst = *dst;
    rec->record(op);
  }
  return real_SDL_RenderCopyF(r, t, src, dst);
}

int SDL_RenderCopyExF(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* src, const SDL_FRect* dst, const double angle,
                      const SDL_FPoint* center, const SDL_RendererFlip flip) {
  GB_REAL(SDL_RenderCopyExF);
  if (auto* rec = gb::bench::recorderFor(r)) {
    // Op has no field for a centre. Stopping here prevents a replay that would draw something else
    // than the frame did.
    if (center) {
      std::fprintf(stderr, "bench: a copy about a centre of its own cannot be replayed yet\n");
      std::abort();
    }
    Op op{Op::CopyExF};
    op.texture = t;
    op.hasSrc = src != nullptr;
    op.hasDst = dst != nullptr;
    if (src) op.src = *src;
    if (dst) op.dst = *dst;
    op.angle = angle;
    op.flip = flip;
    rec->record(op);
  }
  return real_SDL_RenderCopyExF(r, t, src, dst, angle, center, flip);
}

int SDL_RenderCopy(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* src, const SDL_Rect* dst) {
  GB_REAL(SDL_RenderCopy);
  if (auto* rec = gb::bench::recorderFor(r)) {
    Op op{Op::Copy};
    op.texture = t;
    op.hasSrc = src != nullptr;
    op.hasDst = dst != nullptr;
    if (src) op.src = *src;
    if (dst) op.rect = *dst;
    rec->record(op);
  }
  return real_SDL_RenderCopy(r, t, src, dst);
}

int SDL_SetTextureColorMod(SDL_Texture* t, Uint8 red, Uint8 green, Uint8 blue) {
  GB_REAL(SDL_SetTextureColorMod);
  // Texture settings carry no renderer argument to compare, so they are recorded for any texture
  // while a recorder is open. The same holds for the alpha and blend settings below.
  if (auto* rec = DrawReplay::recording()) {
    Op op{Op::ColorMod};
    op.texture = t;
    op.r = red, op.g = green, op.b = blue;
    rec->record(op);
  }
  return real_SDL_SetTextureColorMod(t, red, green, blue);
}

int SDL_SetTextureAlphaMod(SDL_Texture* t, Uint8 alpha) {
  GB_REAL(SDL_SetTextureAlphaMod);
  if (auto* rec = DrawReplay::recording()) {
    Op op{Op::AlphaMod};
    op.texture = t;
    op.a = alpha;
    rec->record(op);
  }
  return real_SDL_SetTextureAlphaMod(t, alpha);
}

int SDL_SetTextureBlendMode(SDL_Texture* t, SDL_BlendMode mode) {
  GB_REAL(SDL_SetTextureBlendMode);
  if (auto* rec = DrawReplay::recording()) {
    Op op{Op::TextureBlend};
    op.texture = t;
    op.blend = mode;
    rec->record(op);
  }
  return real_SDL_SetTextureBlendMode(t, mode);
}

int SDL_SetRenderTarget(SDL_Renderer* r, SDL_Texture* t) {
  GB_REAL(SDL_SetRenderTarget);
  if (auto* rec = gb::bench::recorderFor(r)) {
    Op op{Op::Target};
    // A null texture is recorded too: it is the return to the default target, and without it the
    // replay would go on drawing into the layer.
    op.texture = t;
    rec->record(op);
  }
  return real_SDL_SetRenderTarget(r, t);
}

int SDL_RenderReadPixels(SDL_Renderer* r, const SDL_Rect* rect, Uint32 format, void* pixels, int pitch) {
  GB_REAL(SDL_RenderReadPixels);
  int rc = real_SDL_RenderReadPixels(r, rect, format, pixels, pitch);
  if (auto* rec = gb::bench::recorderFor(r)) {
    Op op{Op::ReadPixels};
    op.hasSrc = rect != nullptr;
    if (rect) op.src = *rect;
    op.format = format;
    op.pitch = pitch;
    // The replay reads into a buffer of its own, so the number of rows is needed to size it;
    // without a rectangle it is the height of the renderer's output.
    int h = rect ? rect->h : 0;
    if (!rect) SDL_GetRendererOutputSize(r, nullptr, &h);
    op.byteCount = size_t(pitch) * size_t(h);
    rec->record(op);
  }
  return rc;
}

// Only the updates of textures that are drawn into: a picture's upload is done once and kept.
int SDL_UpdateTexture(SDL_Texture* t, const SDL_Rect* rect, const void* pixels, int pitch) {
  GB_REAL(SDL_UpdateTexture);
  int access = 0;
  // Updates of a part are left out because recordTargetUpdate copies rows for the full height of
  // the texture, more than a partial buffer need hold.
  if (auto* rec = DrawReplay::recording(); rec && !rect && SDL_QueryTexture(t, nullptr, &access, nullptr, nullptr) == 0 &&
                                           access == SDL_TEXTUREACCESS_TARGET)
    rec->recordTargetUpdate(t, pixels, pitch);
  return real_SDL_UpdateTexture(t, rect, pixels, pitch);
}

int SDL_RenderGeometry(SDL_Renderer* r, SDL_Texture* t, const SDL_Vertex* vertices, int num_vertices, const int* indices,
                       int num_indices) {
  GB_REAL(SDL_RenderGeometry);
  // The arrays are copied during the call, because the caller may refill them before the replay.
  if (auto* rec = gb::bench::recorderFor(r)) rec->recordGeometry(t, vertices, num_vertices, indices, num_indices);
  return real_SDL_RenderGeometry(r, t, vertices, num_vertices, indices, num_indices);
}

}  // extern "C"
