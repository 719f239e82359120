#pragma once
#include <SDL.h>

#include <unordered_map>
#include <vector>

#include "platform/ui/DrawList.h"

namespace gb {

// Renders draw lists with an SDL renderer: triangles through SDL_RenderGeometry, textures
// uploaded on first use and freed when their texture goes away, clip rectangles per batch.
class SdlDrawer : public Texture::ReleaseListener {
 public:
  SdlDrawer(SDL_Renderer* renderer, bool smoothScaling);
  ~SdlDrawer() override;
  SdlDrawer(const SdlDrawer&) = delete;
  SdlDrawer& operator=(const SdlDrawer&) = delete;

  // Clears to black and draws the list; screenHeight flips the y axis (SDL's origin is top left).
  void draw(const DrawList& list, int screenHeight);

  void textureReleased(uint64_t id) override;
  size_t uploadedTextures() const { return textures_.size(); }

 private:
  SDL_Texture* upload(const Texture& t);
  // Draws the quad of six indices as one copy when it is a plain rectangle; false otherwise.
  bool copyQuad(SDL_Texture* tex, const Texture* texture, const int* indices);

  SDL_Renderer* renderer_;
  bool smooth_;
  std::unordered_map<uint64_t, SDL_Texture*> textures_;
  std::vector<SDL_Vertex> vertices_;
};

}  // namespace gb
