#pragma once
#include <SDL.h>

#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/ui/DrawList.h"

namespace gb {

// Renders draw lists with an SDL renderer: triangles through SDL_RenderGeometry, textures
// uploaded on first use and freed when their texture goes away, clip rectangles per batch.
// Shortcuts that draw the same pixels for less: what lies under the last opaque fill of the
// whole screen is skipped and the clear takes its colour; opaque fills are not blended; on a
// software renderer a picture drawn at another size than its own in two frames running keeps
// a copy at that size, made the way SDL scales it, instead of being scaled again every frame.
class SdlDrawer : public Texture::ReleaseListener {
 public:
  // shortcuts false: every call as it comes, the reference that the shortcuts must match
  SdlDrawer(SDL_Renderer* renderer, bool smoothScaling, bool shortcuts = true);
  ~SdlDrawer() override;
  SdlDrawer(const SdlDrawer&) = delete;
  SdlDrawer& operator=(const SdlDrawer&) = delete;

  // Clears to black and draws the list; screenHeight flips the y axis (SDL's origin is top left).
  void draw(const DrawList& list, int screenHeight);

  void textureReleased(uint64_t id) override;
  size_t uploadedTextures() const { return textures_.size(); }
  size_t scaledCopies() const;  // pictures kept at a drawn size

  static constexpr uint64_t kScaledCopyFrames = 120;  // a copy unused this many frames goes

 private:
  struct ScaledKey {
    uint64_t texture;
    int x, y, w, h;            // the texels drawn
    int width, height;         // the size drawn at
    friend bool operator==(const ScaledKey&, const ScaledKey&) = default;
  };
  struct ScaledKeyHash {
    size_t operator()(const ScaledKey& k) const;
  };
  struct Scaled {
    SDL_Texture* texture = nullptr;  // null until drawn at this size in a second frame
    uint64_t lastFrame = 0;
  };

  SDL_Texture* upload(const Texture& t);
  // Draws the quad of six indices as one copy when it is a plain rectangle; false otherwise.
  bool copyQuad(SDL_Texture* tex, const Texture* texture, const int* indices);
  // The copy at the size drawn, when there is one (or it is made now); null otherwise.
  SDL_Texture* scaledCopy(const Texture& texture, const SDL_Rect& src, const SDL_Rect& dst);
  // Where the drawing may start: after the last opaque fill of the whole screen, whose colour
  // the clear then takes. Returns the command and the index within it to start at.
  std::pair<size_t, uint32_t> firstVisible(const DrawList& list, int screenWidth, int screenHeight, SDL_Color& clear);
  bool opaqueScreenFill(const int* indices, int screenWidth, int screenHeight) const;
  void setDrawBlend(SDL_BlendMode mode);
  void sweepScaledCopies();

  SDL_Renderer* renderer_;
  bool smooth_;
  bool shortcuts_;
  bool software_ = false;  // SDL's software renderer, which scales on the CPU every frame
  int outputWidth_ = 0, outputHeight_ = 0;
  SDL_Rect clip_{};        // the clip of the current batch (the whole output when unclipped)
  SDL_BlendMode drawBlend_ = SDL_BLENDMODE_INVALID;
  uint64_t frame_ = 0;
  std::unordered_map<uint64_t, SDL_Texture*> textures_;
  std::unordered_map<ScaledKey, Scaled, ScaledKeyHash> scaled_;
  std::vector<SDL_Vertex> vertices_;
};

}  // namespace gb
