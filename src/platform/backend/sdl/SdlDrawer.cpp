#include "platform/backend/sdl/SdlDrawer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/device/FreedMemory.h"
#include "platform/device/Log.h"

namespace gb {

namespace {
bool inside(const SDL_Rect& r, const SDL_Rect& in) {
  return r.x >= in.x && r.y >= in.y && r.x + r.w <= in.x + in.w && r.y + r.h <= in.y + in.h;
}

// The smallest rectangle that holds every texel with some alpha; empty when none has any.
SDL_Rect shownTexels(const RgbaImage& img) {
  const int w = img.width(), h = img.height();
  auto alpha = [&](int x, int y) { return img.data()[size_t(y) * size_t(img.stride()) + size_t(x) * 4 + 3]; };
  auto rowClear = [&](int y) {
    for (int x = 0; x < w; ++x)
      if (alpha(x, y)) return false;
    return true;
  };
  int top = 0;
  while (top < h && rowClear(top)) ++top;
  if (top == h) return SDL_Rect{0, 0, 0, 0};
  int bottom = h - 1;
  while (rowClear(bottom)) --bottom;
  auto columnClear = [&](int x) {
    for (int y = top; y <= bottom; ++y)
      if (alpha(x, y)) return false;
    return true;
  };
  int left = 0, right = w - 1;
  while (columnClear(left)) ++left;
  while (columnClear(right)) --right;
  return SDL_Rect{left, top, right - left + 1, bottom - top + 1};
}
}  // namespace

SdlDrawer::SdlDrawer(SDL_Renderer* renderer, bool smoothScaling, bool shortcuts)
    : renderer_(renderer), smooth_(smoothScaling), shortcuts_(shortcuts) {
  SDL_RendererInfo info{};
  software_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
  Texture::addReleaseListener(this);
}

SdlDrawer::~SdlDrawer() {
  Texture::removeReleaseListener(this);
  for (auto& [id, t] : textures_) SDL_DestroyTexture(t);
  for (auto& [key, s] : scaled_)
    if (s.texture) SDL_DestroyTexture(s.texture);
  if (layer_) SDL_DestroyTexture(layer_);
  for (GroupLayer& g : groupLayers_)
    if (g.texture) SDL_DestroyTexture(g.texture);
  if (blendRenderer_) SDL_DestroyRenderer(blendRenderer_);
  if (blendPixel_) SDL_FreeSurface(blendPixel_);
}

void SdlDrawer::textureReleased(uint64_t id) {
  if (auto it = textures_.find(id); it != textures_.end()) {
    SDL_DestroyTexture(it->second);
    textures_.erase(it);
  }
  shown_.erase(id);
  for (auto it = scaled_.begin(); it != scaled_.end();) {
    if (it->first.texture != id) {
      ++it;
      continue;
    }
    dropCopy(it->second);
    it = scaled_.erase(it);
  }
}

void SdlDrawer::dropCopy(Scaled& s) {
  if (s.texture) SDL_DestroyTexture(s.texture);
  s.texture = nullptr;
  scaledBytes_ -= s.bytes;
  s.bytes = 0;
}

bool SdlDrawer::makeRoom(size_t bytes) {
  while (scaledBytes_ + bytes > kScaledCopyBytes) {
    Scaled* oldest = nullptr;
    for (auto& [key, s] : scaled_)
      if (s.texture && s.lastFrame != frame_ && (!oldest || s.lastFrame < oldest->lastFrame)) oldest = &s;
    if (!oldest) return false;
    dropCopy(*oldest);
  }
  return true;
}

size_t SdlDrawer::ScaledKeyHash::operator()(const ScaledKey& k) const {
  size_t h = std::hash<uint64_t>()(k.texture);
  for (int v : {k.x, k.y, k.w, k.h, k.width, k.height}) h = h * 1000003u ^ std::hash<int>()(v);
  return h;
}

size_t SdlDrawer::scaledCopies() const {
  return size_t(std::count_if(scaled_.begin(), scaled_.end(), [](auto& e) { return e.second.texture != nullptr; }));
}

SDL_Texture* SdlDrawer::scaledCopy(const Texture& texture, SDL_Texture* uploaded, const SDL_Rect& src, const SDL_Rect& dst) {
  auto [it, fresh] = scaled_.try_emplace(ScaledKey{texture.id(), src.x, src.y, src.w, src.h, dst.w, dst.h});
  Scaled& s = it->second;
  // Only a size drawn in the last frame too is likely to be drawn again: one that only comes
  // back now and then (a picture that grows, each time an animation plays) is scaled by SDL as
  // it comes, or its copies would push one another out before they were ever used.
  bool again = !fresh && s.lastFrame + 1 == frame_;
  s.lastFrame = frame_;
  if (s.texture || !again) return s.texture;
  size_t bytes = size_t(dst.w) * size_t(dst.h) * 4;
  if (!makeRoom(bytes)) return nullptr;
  // As SDL scales a picture that it blends: stretched in the picture's own format, then blended
  // from there (the blending routine is chosen by the formats, and rounds in its own way).
  // Read from the renderer's own copy of the picture, which is the only one.
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(uploaded, nullptr, &pixels, &pitch) != 0) return nullptr;
  SDL_Surface* whole =
      SDL_CreateRGBSurfaceWithFormatFrom(pixels, texture.width(), texture.height(), 32, pitch, SDL_PIXELFORMAT_RGBA32);
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, dst.w, dst.h, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Rect from = src;
  SDL_Texture* tex = nullptr;
  if (whole && out && SDL_SoftStretchLinear(whole, &from, out, nullptr) == 0)
    tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, dst.w, dst.h);
  SDL_UnlockTexture(uploaded);
  if (tex) {
    SDL_UpdateTexture(tex, nullptr, out->pixels, out->pitch);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    s.bytes = bytes;
    scaledBytes_ += bytes;
  }
  SDL_FreeSurface(whole);
  SDL_FreeSurface(out);
  s.texture = tex;
  return tex;
}

void SdlDrawer::sweepScaledCopies() {
  for (auto it = scaled_.begin(); it != scaled_.end();) {
    if (it->second.lastFrame + kScaledCopyFrames >= frame_) {
      ++it;
      continue;
    }
    dropCopy(it->second);
    it = scaled_.erase(it);
  }
}

void SdlDrawer::dropCopiesNotDrawn() {
  if (scaledBytes_ == 0) return;
  for (auto& [key, s] : scaled_)
    if (s.texture && s.lastFrame != frame_) dropCopy(s);
}

void SdlDrawer::setDrawBlend(SDL_BlendMode mode) {
  if (mode == drawBlend_) return;
  SDL_SetRenderDrawBlendMode(renderer_, mode);
  drawBlend_ = mode;
}

SDL_Texture* SdlDrawer::upload(const Texture& t) {
  if (auto it = textures_.find(t.id()); it != textures_.end()) return it->second;
  if (t.width() == 0 || t.height() == 0) return nullptr;
  // The software renderer keeps a streaming texture as it keeps a static one, and lets it be
  // read: the copies at drawn size are made from there once the picture's own pixels are gone.
  SDL_Texture* tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                       software_ ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, t.width(), t.height());
  if (!tex) {
    Log::error(std::string("a texture cannot be uploaded: ") + SDL_GetError());
    return nullptr;
  }
  const RgbaImage& px = t.pixels();
  shown_[t.id()] = shownTexels(px);
  if (SDL_UpdateTexture(tex, nullptr, px.data(), px.stride()) == 0) {
    t.dropPixels();
    droppedPixels_ = droppedPixels_ || t.pixelsDropped();
  }
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(tex, smooth_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  textures_.emplace(t.id(), tex);
  return tex;
}

bool SdlDrawer::copyQuad(SDL_Texture* tex, const Texture* texture, const int* idx) {
  int b = idx[0];
  if (idx[1] != b + 1 || idx[2] != b + 2 || idx[3] != b || idx[4] != b + 2 || idx[5] != b + 3) return false;
  if (b < 0 || size_t(b) + 4 > vertices_.size()) return false;
  const SDL_Vertex* v = &vertices_[size_t(b)];  // lower-left, lower-right, upper-right, upper-left (y down)
  const SDL_Color c = v[0].color;
  for (int k = 1; k < 4; ++k)
    if (std::memcmp(&v[k].color, &c, sizeof c) != 0) return false;
  // A rectangle, turned or not, not mirrored: the edges from the first corner are perpendicular
  // and the opposite corner closes it.
  float ex = v[1].position.x - v[0].position.x, ey = v[1].position.y - v[0].position.y;
  float fx = v[3].position.x - v[0].position.x, fy = v[3].position.y - v[0].position.y;
  float w = std::hypot(ex, ey), hh = std::hypot(fx, fy);
  if (w < 1e-3f || hh < 1e-3f) return false;
  if (std::fabs(ex * fx + ey * fy) > 1e-3f * w * hh) return false;
  if (std::fabs(v[0].position.x + ex + fx - v[2].position.x) > 1e-2f ||
      std::fabs(v[0].position.y + ey + fy - v[2].position.y) > 1e-2f)
    return false;
  if (ex * fy - ey * fx > 0) return false;  // y points down: an unmirrored quad turns this way
  float angle = std::atan2(ey, ex) * 57.29577951308232f;
  bool upright = std::fabs(angle) < 1e-3f;
  float cx = (v[0].position.x + v[2].position.x) * 0.5f, cy = (v[0].position.y + v[2].position.y) * 0.5f;
  SDL_FRect dst{cx - w * 0.5f, cy - hh * 0.5f, w, hh};
  if (upright) {
    // Whole pixels: the software renderer cuts the position and the size apart, so two pictures
    // that share an edge (the pieces of a sliced image) could leave a line of background between.
    float l = std::round(dst.x), t = std::round(dst.y), r = std::round(dst.x + w), b = std::round(dst.y + hh);
    if (r <= l || b <= t) return true;  // less than half a pixel: nothing to draw
    dst = {l, t, r - l, b - t};
  }
  if (!tex) {
    if (!upright) return false;
    setDrawBlend(shortcuts_ && c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    return SDL_RenderFillRectF(renderer_, &dst) == 0;
  }
  // The texture area must be whole texels, in the same orientation as the quad.
  float u0 = v[0].tex_coord.x, v0 = v[3].tex_coord.y, u1 = v[1].tex_coord.x, v1 = v[0].tex_coord.y;
  if (v[3].tex_coord.x != u0 || v[2].tex_coord.x != u1 || v[1].tex_coord.y != v1 || v[2].tex_coord.y != v0) return false;
  float tw = float(texture->width()), th = float(texture->height());
  float sx = u0 * tw, sy = v0 * th, sw = (u1 - u0) * tw, sh = (v1 - v0) * th;
  auto whole = [](float f) { return std::fabs(f - std::round(f)) < 1e-3f; };
  if (sw <= 0 || sh <= 0 || !whole(sx) || !whole(sy) || !whole(sw) || !whole(sh)) return false;
  SDL_Rect src{int(std::lround(sx)), int(std::lround(sy)), int(std::lround(sw)), int(std::lround(sh))};
  if (shortcuts_ && software_ && smooth_ && upright) {
    // SDL's software renderer places a copy at whole pixels, cut towards zero.
    SDL_Rect at{int(dst.x), int(dst.y), int(dst.w), int(dst.h)};
    if ((at.w != src.w || at.h != src.h) && at.w > 0 && at.h > 0 && inside(at, clip_))
      if (SDL_Texture* scaled = scaledCopy(*texture, tex, src, at)) {
        SDL_SetTextureColorMod(scaled, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(scaled, c.a);
        return SDL_RenderCopy(renderer_, scaled, nullptr, &at) == 0;
      }
  }
  if (shortcuts_ && software_ && upright && dst.w == float(src.w) && dst.h == float(src.h))
    if (auto it = shown_.find(texture->id()); it != shown_.end()) {
      // At its own size the clear border is copied for nothing: a clear texel blends to what
      // lies under it, to the bit, yet SDL's routine for a tinted picture works each one out.
      SDL_Rect cut;
      if (!SDL_IntersectRect(&src, &it->second, &cut)) return true;
      dst = {dst.x + float(cut.x - src.x), dst.y + float(cut.y - src.y), float(cut.w), float(cut.h)};
      src = cut;
    }
  SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(tex, c.a);
  int rc = upright ? SDL_RenderCopyF(renderer_, tex, &src, &dst)
                   : SDL_RenderCopyExF(renderer_, tex, &src, &dst, angle, nullptr, SDL_FLIP_NONE);
  return rc == 0;
}

bool SdlDrawer::screenFill(const DrawList& list, Pos at, bool opaque) const {
  const auto& commands = list.commands();
  if (at.command >= commands.size()) return false;
  const DrawCommand& cmd = commands[at.command];
  if (cmd.step != DrawStep::Triangles || cmd.texture || cmd.clipped || at.index + 6 > cmd.indexCount) return false;
  const int* idx = list.indices().data() + cmd.firstIndex + at.index;
  int b = idx[0];
  if (idx[1] != b + 1 || idx[2] != b + 2 || idx[3] != b || idx[4] != b + 2 || idx[5] != b + 3) return false;
  if (b < 0 || size_t(b) + 4 > vertices_.size()) return false;
  const SDL_Vertex* v = &vertices_[size_t(b)];
  if (opaque != (v[0].color.a == 255) || v[0].color.a == 0) return false;
  float left = v[0].position.x, right = left, top = v[0].position.y, bottom = top;
  for (int k = 0; k < 4; ++k) {
    if (std::memcmp(&v[k].color, &v[0].color, sizeof(SDL_Color)) != 0) return false;
    left = std::min(left, v[k].position.x);
    right = std::max(right, v[k].position.x);
    top = std::min(top, v[k].position.y);
    bottom = std::max(bottom, v[k].position.y);
  }
  // Upright: every corner on two edges.
  for (int k = 0; k < 4; ++k)
    if ((v[k].position.x != left && v[k].position.x != right) || (v[k].position.y != top && v[k].position.y != bottom))
      return false;
  return left <= 0 && top <= 0 && right >= float(outputWidth_) && bottom >= float(outputHeight_);
}

SdlDrawer::Pos SdlDrawer::next(const DrawList& list, Pos at) const {
  at.index += 6;
  if (at.command < list.commands().size() && at.index >= list.commands()[at.command].indexCount) at = {at.command + 1, 0};
  return at;
}

SDL_Color SdlDrawer::blended(SDL_Color under, SDL_Color fill) {
  if (!blendRenderer_) {
    blendPixel_ = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    if (blendPixel_) blendRenderer_ = SDL_CreateSoftwareRenderer(blendPixel_);
    if (!blendRenderer_) return SDL_Color{0, 0, 0, 0};  // alpha 0: no colour to fold into
  }
  SDL_SetRenderDrawBlendMode(blendRenderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(blendRenderer_, under.r, under.g, under.b, under.a);
  SDL_RenderClear(blendRenderer_);
  SDL_SetRenderDrawBlendMode(blendRenderer_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(blendRenderer_, fill.r, fill.g, fill.b, fill.a);
  SDL_RenderFillRect(blendRenderer_, nullptr);
  SDL_RenderFlush(blendRenderer_);
  SDL_Color c{};
  SDL_GetRGBA(*static_cast<const Uint32*>(blendPixel_->pixels), blendPixel_->format, &c.r, &c.g, &c.b, &c.a);
  return c;
}

SdlDrawer::Pos SdlDrawer::firstVisible(const DrawList& list, SDL_Color& clear) {
  Pos start;
  const auto& commands = list.commands();
  for (size_t c = 0; c < std::min(commands.size(), shortcutEnd_); ++c)
    for (uint32_t i = 0; !nested_[c] && i + 6 <= commands[c].indexCount; i += 3)
      if (screenFill(list, {c, i}, true)) {
        start = next(list, {c, i});
        clear = vertices_[size_t(list.indices()[commands[c].firstIndex + i])].color;
      }
  if (!software_) return start;
  while (screenFill(list, start, false)) {
    SDL_Color fill = vertices_[size_t(list.indices()[commands[start.command].firstIndex + start.index])].color;
    SDL_Color c = blended(clear, fill);
    if (c.a != 255) break;
    clear = c;
    start = next(list, start);
  }
  return start;
}

bool SdlDrawer::LayerSource::operator==(const LayerSource& o) const {
  auto same = [](const auto& a, const auto& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0);
  };
  return same(vertices, o.vertices) && same(indices, o.indices) && same(batches, o.batches) &&
         std::memcmp(&clear, &o.clear, sizeof clear) == 0;
}

void SdlDrawer::describeLayer(const DrawList& list, Pos from, Pos to, SDL_Color clear, LayerSource& out) const {
  out.vertices.clear();
  out.indices.clear();
  out.batches.clear();
  out.clear = clear;
  out.batches.insert(out.batches.end(), {uint64_t(outputWidth_), uint64_t(outputHeight_)});
  int highest = -1;
  const auto& commands = list.commands();
  for (size_t c = from.command; c <= to.command && c < commands.size(); ++c) {
    const DrawCommand& cmd = commands[c];
    uint32_t clip[4];
    std::memcpy(clip, &cmd.clip, sizeof clip);
    if (cmd.step != DrawStep::Triangles) {
      if (c < to.command)
        out.batches.insert(out.batches.end(), {uint64_t(cmd.step) << 8 | cmd.layerAlpha, uint64_t(cmd.clipped),
                                               clip[0], clip[1], clip[2], clip[3]});
      continue;
    }
    uint32_t first = c == from.command ? from.index : 0, end = c == to.command ? to.index : cmd.indexCount;
    if (end <= first) continue;
    out.batches.insert(out.batches.end(), {cmd.texture ? cmd.texture->id() : 0, uint64_t(cmd.clipped), clip[0], clip[1],
                                           clip[2], clip[3], uint64_t(end - first)});
    const int* idx = list.indices().data() + cmd.firstIndex;
    out.indices.insert(out.indices.end(), idx + first, idx + end);
    for (uint32_t i = first; i < end; ++i) highest = std::max(highest, idx[i]);
  }
  out.vertices.assign(vertices_.begin(), vertices_.begin() + (highest + 1));
}

SdlDrawer::Pos SdlDrawer::drawLayer(const DrawList& list, Pos from, SDL_Color clear, float screenHeight) {
  layerReused_ = false;
  Pos end = from;
  const auto& commands = list.commands();
  for (size_t c = from.command; c < std::min(commands.size(), shortcutEnd_); ++c)
    for (uint32_t i = c == from.command ? from.index : 0; !nested_[c] && i + 6 <= commands[c].indexCount; i += 3)
      if (screenFill(list, {c, i}, false)) end = next(list, {c, i});
  if (end == from) {
    lastLayerSeen_ = layerValid_ = false;
    if (layer_) SDL_DestroyTexture(layer_);
    layer_ = nullptr;
    return from;
  }
  describeLayer(list, from, end, clear, layerNow_);
  bool same = lastLayerSeen_ && layerNow_ == lastLayer_;
  std::swap(layerNow_, lastLayer_);
  lastLayerSeen_ = true;
  if (!same) {
    layerValid_ = false;
    return from;
  }
  if (!layerValid_) {
    int w = 0, h = 0;
    if (layer_ && (SDL_QueryTexture(layer_, nullptr, nullptr, &w, &h) != 0 || w != outputWidth_ || h != outputHeight_)) {
      SDL_DestroyTexture(layer_);
      layer_ = nullptr;
    }
    if (!layer_)
      layer_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, outputWidth_, outputHeight_);
    if (!layer_ || SDL_SetRenderTarget(renderer_, layer_) != 0) return from;
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, 255);
    SDL_RenderClear(renderer_);
    drawRange(list, from, end, screenHeight);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetTextureBlendMode(layer_, SDL_BLENDMODE_NONE);
    layerValid_ = true;
  }
  SDL_RenderCopy(renderer_, layer_, nullptr, nullptr);
  layerReused_ = true;
  return end;
}

void SdlDrawer::drawRange(const DrawList& list, Pos from, Pos to, float h) {
  bool clipped = false;
  const auto& commands = list.commands();
  for (size_t c = from.command; c < commands.size() && (c < to.command || (c == to.command && to.index > 0)); ++c) {
    const DrawCommand& cmd = commands[c];
    if (cmd.step == DrawStep::BeginLayer) {
      if (clipped) clearClip();
      clipped = false;
      size_t end = layerEnd(list, c);
      drawGroupLayer(list, c, end, h);
      c = end;
      continue;
    }
    uint32_t first = c == from.command ? from.index : 0, n = c == to.command ? to.index : cmd.indexCount;
    if (cmd.step != DrawStep::Triangles || n <= first) continue;
    if (cmd.clipped) {
      if (!setClip(cmd, h)) continue;
      clipped = true;
    } else if (clipped) {
      clearClip();
      clipped = false;
    }
    SDL_Texture* tex = nullptr;
    if (cmd.texture) {
      tex = upload(*cmd.texture);
      if (!tex) continue;
    }
    // Rectangles go through the copy path, which honours smooth scaling on every renderer;
    // everything else (fans, bends, mirrored or sheared quads) through geometry.
    const int* idx = list.indices().data() + cmd.firstIndex;
    uint32_t runStart = first;
    auto flush = [&](uint32_t end) {
      if (end <= runStart) return;
      if (!tex) setDrawBlend(SDL_BLENDMODE_BLEND);
      if (SDL_RenderGeometry(renderer_, tex, vertices_.data(), int(vertices_.size()), idx + runStart,
                             int(end - runStart)) != 0)
        Log::error(std::string("drawing failed: ") + SDL_GetError());
    };
    for (uint32_t i = first; i + 3 <= n;) {
      if (i + 6 <= n && copyQuad(tex, cmd.texture, idx + i)) {
        flush(i);
        i += 6;
        runStart = i;
      } else {
        i += 3;
      }
    }
    flush(n);
  }
  if (clipped) clearClip();
}

bool SdlDrawer::setClip(const DrawCommand& cmd, float h) {
  // SDL clips to whole pixels with the origin at the top left.
  int l = int(std::floor(cmd.clip.x)), r = int(std::ceil(cmd.clip.right()));
  int top = int(std::floor(h - cmd.clip.top())), bottom = int(std::ceil(h - cmd.clip.y));
  if (r <= l || bottom <= top) return false;
  SDL_Rect rect{l, top, r - l, bottom - top};
  SDL_RenderSetClipRect(renderer_, &rect);
  SDL_Rect whole{0, 0, outputWidth_, outputHeight_};
  if (!SDL_IntersectRect(&rect, &whole, &clip_)) clip_ = SDL_Rect{};
  return true;
}

void SdlDrawer::clearClip() {
  SDL_RenderSetClipRect(renderer_, nullptr);
  clip_ = SDL_Rect{0, 0, outputWidth_, outputHeight_};
}

size_t SdlDrawer::layerEnd(const DrawList& list, size_t begin) const {
  const auto& commands = list.commands();
  int depth = 0;
  for (size_t c = begin; c < commands.size(); ++c) {
    if (commands[c].step == DrawStep::BeginLayer) ++depth;
    else if (commands[c].step == DrawStep::EndLayer && --depth == 0) return c;
  }
  return commands.size();
}

void SdlDrawer::drawGroupLayer(const DrawList& list, size_t begin, size_t end, float h) {
  const DrawCommand mark = list.commands()[begin];
  if (groupsUsed_ == groupLayers_.size()) groupLayers_.emplace_back();
  GroupLayer& g = groupLayers_[groupsUsed_++];  // a deque: nested layers added below keep it in place
  Pos from{begin + 1, 0}, to{end, 0};
  // An opaque layer needs no alpha of its own, and blends as one alpha for the whole picture.
  bool opaque = screenFill(list, from, true);
  Uint32 format = opaque ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888;
  Uint32 has = 0;
  int w = 0, hh = 0;
  if (g.texture && (SDL_QueryTexture(g.texture, &has, nullptr, &w, &hh) != 0 || has != format || w != outputWidth_ ||
                    hh != outputHeight_)) {
    SDL_DestroyTexture(g.texture);
    g.texture = nullptr;
  }
  if (!g.texture) {
    g.valid = false;
    g.texture = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, outputWidth_, outputHeight_);
    if (!g.texture) {
      Log::error(std::string("a layer cannot be made, drawn without it: ") + SDL_GetError());
      drawRange(list, from, to, h);
      return;
    }
  }
  bool same = false;
  if (shortcuts_) {
    describeLayer(list, from, to, SDL_Color{}, groupNow_);
    same = g.valid && groupNow_ == g.source;
    std::swap(groupNow_, g.source);
  }
  if (!same) {
    SDL_Texture* outer = SDL_GetRenderTarget(renderer_);
    g.valid = SDL_SetRenderTarget(renderer_, g.texture) == 0;
    if (!g.valid) {
      Log::error(std::string("a layer cannot be drawn: ") + SDL_GetError());
      return;
    }
    // With the shortcuts an opaque layer's first fill is its clear, as on the screen.
    SDL_Color clear{0, 0, 0, 0};
    Pos start = from;
    if (shortcuts_ && opaque) {
      clear = vertices_[size_t(list.indices()[list.commands()[from.command].firstIndex])].color;
      start = next(list, from);
    }
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(renderer_);
    drawRange(list, start, to, h);
    if (!opaque) unmultiply(g.texture);
    SDL_SetRenderTarget(renderer_, outer);
    ++groupsComposed_;
  }
  if (mark.clipped && !setClip(mark, h)) return;
  SDL_SetTextureBlendMode(g.texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureAlphaMod(g.texture, mark.layerAlpha);
  SDL_RenderCopy(renderer_, g.texture, nullptr, nullptr);
  if (mark.clipped) clearClip();
}

void SdlDrawer::unmultiply(SDL_Texture* layer) {
  readBack_.resize(size_t(outputWidth_) * size_t(outputHeight_));
  int pitch = outputWidth_ * 4;
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, readBack_.data(), pitch) != 0) {
    Log::error(std::string("a layer cannot be read back: ") + SDL_GetError());
    return;
  }
  for (uint32_t& px : readBack_) {
    uint32_t a = px >> 24;
    if (a == 0 || a == 255) continue;
    auto plain = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
    px = a << 24 | plain(px >> 16 & 255) << 16 | plain(px >> 8 & 255) << 8 | plain(px & 255);
  }
  SDL_UpdateTexture(layer, nullptr, readBack_.data(), pitch);
}

void SdlDrawer::draw(const DrawList& list, int screenHeight, const std::function<void()>& atAppLayersEnd) {
  ++frame_;
  if (SDL_GetRendererOutputSize(renderer_, &outputWidth_, &outputHeight_) != 0) outputWidth_ = outputHeight_ = 0;
  clip_ = SDL_Rect{0, 0, outputWidth_, outputHeight_};
  SDL_RenderSetClipRect(renderer_, nullptr);

  const auto& src = list.vertices();
  vertices_.resize(src.size());
  float h = float(screenHeight);
  for (size_t i = 0; i < src.size(); ++i) {
    const DrawVertex& v = src[i];
    vertices_[i] = SDL_Vertex{{v.position.x, h - v.position.y}, {v.color.r, v.color.g, v.color.b, v.color.a},
                              {v.uv.x, 1 - v.uv.y}};
  }
  // With a hook the shortcuts look at the app's layers alone, which must be drawn whatever
  // covers them later (a full-screen ad).
  shortcutEnd_ = atAppLayersEnd ? list.appLayersEnd() : SIZE_MAX;
  nested_.assign(list.commands().size(), false);
  int depth = 0;
  for (size_t c = 0; c < list.commands().size(); ++c) {
    DrawStep step = list.commands()[c].step;
    if (step == DrawStep::EndLayer && depth > 0) --depth;
    nested_[c] = depth > 0 || step != DrawStep::Triangles;
    if (step == DrawStep::BeginLayer) ++depth;
  }
  groupsUsed_ = groupsComposed_ = 0;
  SDL_Color background{0, 0, 0, 255};
  Pos start = shortcuts_ ? firstVisible(list, background) : Pos{};
  drawBlend_ = SDL_BLENDMODE_INVALID;
  setDrawBlend(SDL_BLENDMODE_BLEND);
  Pos rest = shortcuts_ && software_ ? drawLayer(list, start, background, h) : start;
  if (rest == start) {
    SDL_SetRenderDrawColor(renderer_, background.r, background.g, background.b, 255);
    SDL_RenderClear(renderer_);
  }
  Pos end{list.commands().size(), 0};
  if (atAppLayersEnd) {
    Pos appEnd{list.appLayersEnd(), 0};
    drawRange(list, rest, appEnd, h);
    atAppLayersEnd();
    rest = appEnd;
  }
  drawRange(list, rest, end, h);
  // A layer not drawn in this frame (its group no longer fades) gives its pixels back, and so
  // does the read-back of translucent layers once no layer is left.
  while (groupLayers_.size() > groupsUsed_) {
    if (groupLayers_.back().texture) SDL_DestroyTexture(groupLayers_.back().texture);
    groupLayers_.pop_back();
  }
  if (groupsUsed_ == 0 && !readBack_.empty()) std::vector<uint32_t>().swap(readBack_);
  // A copy not drawn in this frame is of a picture that left the screen, or of one drawn into a
  // kept layer, which has it already.
  dropCopiesNotDrawn();
  if (frame_ % 30 == 0) {
    sweepScaledCopies();
    // Handing memory back walks the whole heap: once in a while, not in every frame of an
    // animation that renders new texts.
    if (droppedPixels_) returnFreedMemory();
    droppedPixels_ = false;
  }
}

}  // namespace gb
