#pragma once
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gb::bench {

// The SDL calls that one frame's drawing made on one renderer, recorded as they happen and
// replayed straight through SDL: the cost of the same frame with nothing of ours in between.
// The programs that link the harness define the drawing calls of SDL themselves (recording,
// then forwarding to SDL's own), so the drawer under measurement runs unchanged.
class DrawReplay {
 public:
  explicit DrawReplay(SDL_Renderer* renderer);  // the renderer whose calls it records
  ~DrawReplay();
  DrawReplay(const DrawReplay&) = delete;
  DrawReplay& operator=(const DrawReplay&) = delete;

  void beginFrame();    // forgets the last frame's calls and records from now on
  void endFrame();      // stops recording
  void replay() const;  // issues the recorded calls again, in order, on the same renderer
  size_t calls() const { return ops_.size(); }

  struct Op {
    enum Kind { Clear, Clip, NoClip, Blend, Color, FillRectF, FillRect, CopyF, CopyExF, Copy, ColorMod, AlphaMod,
                TextureBlend, Geometry, Target, ReadPixels, UpdateTarget } kind;
    SDL_Texture* texture = nullptr;
    SDL_Rect rect{}, src{};
    SDL_FRect dst{};
    bool hasSrc = false, hasDst = false;
    double angle = 0;
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    size_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
    bool indexed = false;
    size_t firstByte = 0, byteCount = 0;  // ReadPixels: the size read; UpdateTarget: its pixels
    Uint32 format = 0;
    int pitch = 0;
  };
  void record(const Op& op);  // the SDL calls, for the renderer they are on
  void recordGeometry(SDL_Texture* texture, const SDL_Vertex* vertices, int vertexCount, const int* indices,
                      int indexCount);
  // A layer's pixels written back into it (a texture that is drawn into), kept for the replay.
  void recordTargetUpdate(SDL_Texture* texture, const void* pixels, int pitch);
  SDL_Renderer* renderer() const { return renderer_; }
  static DrawReplay* recording();  // the recorder between beginFrame and endFrame, or null

 private:
  SDL_Renderer* renderer_;
  bool recording_ = false;
  std::vector<Op> ops_;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  std::vector<uint8_t> bytes_;
  mutable std::vector<uint8_t> readBack_;
  const SDL_Vertex* lastVertices_ = nullptr;  // the drawer passes one array to every call
  int lastVertexCount_ = 0;
};

}  // namespace gb::bench
