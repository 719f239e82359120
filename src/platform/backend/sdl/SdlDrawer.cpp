#include "platform/backend/sdl/SdlDrawer.h"

#include <cmath>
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
    if (SDL_RenderGeometry(renderer_, tex, vertices_.data(), int(vertices_.size()), list.indices().data() + cmd.firstIndex,
                           int(cmd.indexCount)) != 0)
      Log::error(std::string("drawing failed: ") + SDL_GetError());
  }
  if (clipped) SDL_RenderSetClipRect(renderer_, nullptr);
}

}  // namespace gb
