#pragma once
#include <cstdint>
#include <vector>

#include "platform/math/Vec.h"
#include "platform/ui/RgbaImage.h"
#include "platform/ui/Texture.h"

namespace gb {

// An axis-aligned rectangle in screen pixels, origin bottom left.
struct RectF {
  float x = 0, y = 0, width = 0, height = 0;
  float right() const { return x + width; }
  float top() const { return y + height; }
  bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
  RectF intersect(const RectF& o) const;  // empty (zero size) when they do not overlap
  friend bool operator==(RectF, RectF) = default;
};

Rgba8 toRgba8(Color c);  // clamps to 0..1 and rounds

struct DrawVertex {
  Vec2 position;  // screen pixels, origin bottom left
  Rgba8 color;
  Vec2 uv;        // texture coordinates 0..1, origin bottom left; ignored without a texture
};

enum class DrawStep : uint8_t {
  Triangles,   // a batch of triangles
  BeginLayer,  // the commands up to the matching EndLayer form one layer
  EndLayer,
};

// One batch: triangles with one texture (or none: plain colour) under one clip rectangle; or
// the start or end of a layer, which has no triangles of its own.
struct DrawCommand {
  const Texture* texture = nullptr;
  uint32_t firstIndex = 0, indexCount = 0;
  bool clipped = false;
  RectF clip;  // screen pixels, when clipped; a layer's clip applies to its blending
  DrawStep step = DrawStep::Triangles;
  uint8_t layerAlpha = 255;  // BeginLayer: the alpha the composed layer is blended with
};

// What one frame draws, in drawing order, independent of any drawing library. Clearing keeps
// the storage, so a frame like the last one allocates nothing.
class DrawList {
 public:
  void clear();

  // Quad corners in order lower-left, lower-right, upper-right, upper-left.
  void addQuad(const Texture* texture, const Vec2 (&corners)[4], const Vec2 (&uvs)[4], Rgba8 color);
  void addRect(const RectF& r, Rgba8 color);  // plain colour
  // Triangles over vertices appended with vertex(); indices are relative to `base`.
  uint32_t beginMesh(const Texture* texture);  // returns `base`
  void vertex(const DrawVertex& v) { vertices_.push_back(v); }
  void triangle(uint32_t base, int a, int b, int c);

  void pushClip(const RectF& r);  // intersected with the current clip
  void popClip();

  // What is added between these two is composed on its own at full alpha, over a clear picture,
  // and that picture is blended over what lies under it with `alpha`: a group that fades as one,
  // whose overlapping elements do not show through one another. Layers nest.
  void beginLayer(uint8_t alpha);
  void endLayer();

  // Everything added so far is the app's own layers; what follows is drawn over them and starts
  // a command of its own. Without a mark, the whole list is the app's.
  void markAppLayersEnd();
  size_t appLayersEnd() const { return appEnd_ < commands_.size() ? appEnd_ : commands_.size(); }

  const std::vector<DrawVertex>& vertices() const { return vertices_; }
  const std::vector<int>& indices() const { return indices_; }
  const std::vector<DrawCommand>& commands() const { return commands_; }
  // Textures referenced by the commands stay alive while the list is in use.
  void keepAlive(const TexturePtr& t);

  // The same triangles, commands, clips and textures, bit for bit.
  bool sameAs(const DrawList& o) const;

 private:
  DrawCommand& batchFor(const Texture* texture);
  std::vector<DrawVertex> vertices_;
  std::vector<int> indices_;
  std::vector<DrawCommand> commands_;
  std::vector<RectF> clips_;
  std::vector<TexturePtr> alive_;
  size_t appEnd_ = SIZE_MAX;  // commands before the mark
};

}  // namespace gb
