#include "platform/backend/sdl/SdlDrawer.h"

#include <cmath>
#include <cstring>
#include <string>

#include "platform/device/Log.h"

namespace gb {

SdlDrawer::SdlDrawer(SDL_Renderer* renderer, bool smoothScaling) : renderer_(renderer), smooth_(smoothScaling) {
  Texture::addReleaseListener(this);
}

SdlDrawer::~SdlDrawer() {
  Texture::removeReleaseListener(this);
  for (auto& [id, t] : textures_) SDL_DestroyTexture(t);
}

void SdlDrawer::textureReleased(uint64_t id) {
  if (auto it = textures_.find(id); it != textures_.end()) {
    SDL_DestroyTexture(it->second);
    textures_.erase(it);
  }
}

SDL_Texture* SdlDrawer::upload(const Texture& t) {
  if (auto it = textures_.find(t.id()); it != textures_.end()) return it->second;
  if (t.width() == 0 || t.height() == 0) return nullptr;
  SDL_Texture* tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, t.width(), t.height());
  if (!tex) {
    Log::error(std::string("a texture cannot be uploaded: ") + SDL_GetError());
    return nullptr;
  }
  SDL_UpdateTexture(tex, nullptr, t.pixels().data(), t.pixels().stride());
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
  if (!tex) {
    if (!upright) return false;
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
  SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(tex, c.a);
  int rc = upright ? SDL_RenderCopyF(renderer_, tex, &src, &dst)
                   : SDL_RenderCopyExF(renderer_, tex, &src, &dst, angle, nullptr, SDL_FLIP_NONE);
  return rc == 0;
}

void SdlDrawer::draw(const DrawList& list, int screenHeight) {
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);

  const auto& src = list.vertices();
  vertices_.resize(src.size());
  float h = float(screenHeight);
  for (size_t i = 0; i < src.size(); ++i) {
    const DrawVertex& v = src[i];
    vertices_[i] = SDL_Vertex{{v.position.x, h - v.position.y}, {v.color.r, v.color.g, v.color.b, v.color.a},
                              {v.uv.x, 1 - v.uv.y}};
  }
  bool clipped = false;
  for (const DrawCommand& cmd : list.commands()) {
    if (cmd.indexCount == 0) continue;
    if (cmd.clipped) {
      // SDL clips to whole pixels with the origin at the top left.
      int l = int(std::floor(cmd.clip.x)), r = int(std::ceil(cmd.clip.right()));
      int top = int(std::floor(h - cmd.clip.top())), bottom = int(std::ceil(h - cmd.clip.y));
      if (r <= l || bottom <= top) continue;
      SDL_Rect rect{l, top, r - l, bottom - top};
      SDL_RenderSetClipRect(renderer_, &rect);
      clipped = true;
    } else if (clipped) {
      SDL_RenderSetClipRect(renderer_, nullptr);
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
    uint32_t n = cmd.indexCount, runStart = 0;
    auto flush = [&](uint32_t end) {
      if (end > runStart && SDL_RenderGeometry(renderer_, tex, vertices_.data(), int(vertices_.size()), idx + runStart,
                                               int(end - runStart)) != 0)
        Log::error(std::string("drawing failed: ") + SDL_GetError());
    };
    for (uint32_t i = 0; i + 3 <= n;) {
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
  if (clipped) SDL_RenderSetClipRect(renderer_, nullptr);
}

}  // namespace gb
