#pragma once
#include <SDL.h>

#include <deque>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/ui/DrawList.h"

namespace gb {

// Renders draw lists with an SDL renderer: triangles through SDL_RenderGeometry, textures
// uploaded on first use (the picture's own pixels then dropped where they can be made again)
// and freed when their texture goes away, clip rectangles per batch.
// Shortcuts that draw the same pixels for less: what lies under the last opaque fill of the
// whole screen is skipped and the clear takes its colour; opaque fills are not blended. On a
// software renderer also: translucent fills of the whole screen straight after the clear are
// folded into its colour; a picture drawn at another size than its own in two frames running
// keeps a copy at that size while it is drawn in every frame, made the way SDL scales it,
// instead of being scaled every frame; one drawn at its own size is copied without its clear
// border (a text run's, above all);
// and what lies under the last translucent fill of the whole screen (a popup's dimmed
// background), when it is the same as in the last frame, is kept as one picture and copied.
// A layer of the list (a group that fades as one) is composed in a picture of its own and
// blended with its alpha; with the shortcuts, a layer drawn as in the last frame is not composed
// again.
class SdlDrawer : public Texture::ReleaseListener {
 public:
  // shortcuts false: every call as it comes, the reference that the shortcuts must match
  SdlDrawer(SDL_Renderer* renderer, bool smoothScaling, bool shortcuts = true);
  ~SdlDrawer() override;
  SdlDrawer(const SdlDrawer&) = delete;
  SdlDrawer& operator=(const SdlDrawer&) = delete;

  // Clears to black and draws the list; screenHeight flips the y axis (SDL's origin is top left).
  // atAppLayersEnd, when given, runs once the app's own layers are drawn and before the rest.
  void draw(const DrawList& list, int screenHeight, const std::function<void()>& atAppLayersEnd = nullptr);

  void textureReleased(uint64_t id) override;
  size_t uploadedTextures() const { return textures_.size(); }
  size_t scaledCopies() const;  // pictures kept at a drawn size
  size_t scaledCopyBytes() const { return scaledBytes_; }
  bool layerReused() const { return layerReused_; }  // the last frame copied the kept layer
  size_t groupLayers() const { return groupLayers_.size(); }  // the layers of the last frame
  size_t groupLayersComposed() const { return groupsComposed_; }  // of them, composed anew
  size_t layerReadBackBytes() const { return readBack_.capacity() * sizeof(uint32_t); }  // held for translucent layers

  // A frame that does not draw a copy lets its pixels go; the note of its size and its last
  // frame goes once unused this many frames.
  static constexpr uint64_t kScaledCopyFrames = 120;
  // The copies' pixels together, at most: beyond it the least recently drawn go first, and a
  // picture that still finds no room is scaled by SDL as it comes.
  static constexpr size_t kScaledCopyBytes = size_t(12) << 20;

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
    size_t bytes = 0;
  };
  bool makeRoom(size_t bytes);  // evicts copies not drawn in this frame until `bytes` fit
  void dropCopy(Scaled& s);

  struct Pos {  // a place in the draw list: a command and an index within it
    size_t command = 0;
    uint32_t index = 0;
    friend bool operator==(Pos, Pos) = default;
  };
  // The draw list's calls from `from` to `to` (not included) as they come.
  void drawRange(const DrawList& list, Pos from, Pos to, float screenHeight);
  // Whether the quad at `at` fills the whole screen with one colour, without texture or clip.
  bool screenFill(const DrawList& list, Pos at, bool opaque) const;
  Pos next(const DrawList& list, Pos at) const;  // the quad after the one at `at`
  // Where the drawing may start: after the last opaque fill of the whole screen, whose colour
  // the clear then takes, and after the translucent fills of the whole screen that follow it,
  // which are blended into that colour.
  Pos firstVisible(const DrawList& list, SDL_Color& clear);
  SDL_Color blended(SDL_Color under, SDL_Color fill);  // as SDL blends a fill over a colour
  // Draws the list up to the last translucent fill of the whole screen (included) from the kept
  // layer when it is the same as in the last frame; returns where the rest starts (or `from`).
  Pos drawLayer(const DrawList& list, Pos from, SDL_Color clear, float screenHeight);
  // The layer from the command at `begin` to its end mark: composed (or kept), then blended.
  void drawGroupLayer(const DrawList& list, size_t begin, size_t end, float screenHeight);
  size_t layerEnd(const DrawList& list, size_t begin) const;  // the matching end mark, or the list's end
  // Turns the layer's colours, which blending over a clear picture leaves multiplied by their
  // alpha, back into plain colours, so that blending the layer with an alpha mixes it as one.
  void unmultiply(SDL_Texture* layer);
  bool setClip(const DrawCommand& cmd, float screenHeight);  // false: the clip is empty
  void clearClip();
  SDL_Texture* upload(const Texture& t);
  // Draws the quad of six indices as one copy when it is a plain rectangle; false otherwise.
  bool copyQuad(SDL_Texture* tex, const Texture* texture, const int* indices);
  // The copy at the size drawn, when there is one (or it is made now from `uploaded`, the
  // picture's streaming texture); null otherwise.
  SDL_Texture* scaledCopy(const Texture& texture, SDL_Texture* uploaded, const SDL_Rect& src, const SDL_Rect& dst);
  void setDrawBlend(SDL_BlendMode mode);
  void sweepScaledCopies();
  void dropCopiesNotDrawn();  // the pixels of the copies this frame did not draw

  size_t shortcutEnd_ = SIZE_MAX;  // commands the shortcuts may look at in this frame
  SDL_Renderer* renderer_;
  bool smooth_;
  bool shortcuts_;
  bool software_ = false;  // SDL's software renderer, which scales on the CPU every frame
  int outputWidth_ = 0, outputHeight_ = 0;
  SDL_Rect clip_{};        // the clip of the current batch (the whole output when unclipped)
  SDL_BlendMode drawBlend_ = SDL_BLENDMODE_INVALID;
  uint64_t frame_ = 0;
  bool droppedPixels_ = false;  // in this frame's uploads
  size_t scaledBytes_ = 0;
  std::unordered_map<uint64_t, SDL_Texture*> textures_;
  std::unordered_map<uint64_t, SDL_Rect> shown_;  // by texture: the texels that are not clear
  std::unordered_map<ScaledKey, Scaled, ScaledKeyHash> scaled_;
  std::vector<SDL_Vertex> vertices_;
  // The layer under the last translucent fill of the whole screen, and what it was drawn from.
  struct LayerSource {
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    std::vector<uint64_t> batches;  // texture id, clip and size of each batch, flattened
    SDL_Color clear{};
    bool operator==(const LayerSource&) const;
  };
  void describeLayer(const DrawList& list, Pos from, Pos to, SDL_Color clear, LayerSource& out) const;
  LayerSource lastLayer_, layerNow_;
  bool lastLayerSeen_ = false;  // lastLayer_ describes the last frame's layer
  SDL_Texture* layer_ = nullptr;
  bool layerValid_ = false;     // layer_ holds lastLayer_'s pixels
  bool layerReused_ = false;
  struct GroupLayer {
    SDL_Texture* texture = nullptr;
    bool opaque = false;  // the layer starts with an opaque fill of the screen
    bool valid = false;   // texture holds the pixels of `source`
    LayerSource source;
  };
  std::deque<GroupLayer> groupLayers_;  // by their order in the frame; nested ones after theirs
  size_t groupsUsed_ = 0, groupsComposed_ = 0;
  LayerSource groupNow_;
  std::vector<bool> nested_;  // per command: inside a layer, where the screen's shortcuts do not look
  std::vector<uint32_t> readBack_;
  SDL_Surface* blendPixel_ = nullptr;  // one pixel on which fills are blended as SDL blends them
  SDL_Renderer* blendRenderer_ = nullptr;
};

}  // namespace gb
