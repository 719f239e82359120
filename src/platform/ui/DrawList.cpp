/*
 * Collects one frame's vertices, indices and commands, joining neighbouring triangles into one
 * command when texture and clip agree. A mesh is built by beginMesh(), then its vertices and
 * triangles, with no other command started in between. Clips form a stack whose top is copied into
 * each new command, so a later push or pop leaves earlier commands as they were.
 */
#include "platform/ui/DrawList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gb {

// Rectangles that only share an edge count as not overlapping and give zero size.
RectF RectF::intersect(const RectF& o) const {
  float l = std::max(x, o.x), b = std::max(y, o.y);
  float r = std::min(right(), o.right()), t = std::min(top(), o.top());
  if (r <= l || t <= b) return {l, b, 0, 0};
  return {l, b, r - l, t - b};
}

// Clamping comes before the narrowing, since 1.2 would otherwise become 306, which does not fit in
// a byte. 0.5 gives 127.5, rounded to 128.
Rgba8 toRgba8(Color c) {
  auto ch = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

void DrawList::clear() {
  vertices_.clear();
  indices_.clear();
  commands_.clear();
  clips_.clear();
  alive_.clear();
  appEnd_ = SIZE_MAX;
}

void DrawList::markAppLayersEnd() { appEnd_ = commands_.size(); }

// Only the last command can be extended, as joining an earlier one would change the drawing order.
// When the app-layer mark lies right behind it, a new command starts, so that no batch spans the
// mark.
DrawCommand& DrawList::batchFor(const Texture* texture) {
  bool clipped = !clips_.empty();
  RectF clip = clipped ? clips_.back() : RectF{};
  if (!commands_.empty() && commands_.size() != appEnd_) {
    DrawCommand& last = commands_.back();
    if (last.step == DrawStep::Triangles && last.texture == texture && last.clipped == clipped && (!clipped || last.clip == clip)) return last;
  }
  commands_.push_back({texture, uint32_t(indices_.size()), 0, clipped, clip});
  return commands_.back();
}

uint32_t DrawList::beginMesh(const Texture* texture) {
  batchFor(texture);
  return uint32_t(vertices_.size());
}

// Indices are stored absolute: with base 4, the corners 0, 2, 3 become 4, 6, 7. The count goes to
// the last command, which must still be the one beginMesh() chose.
void DrawList::triangle(uint32_t base, int a, int b, int c) {
  indices_.push_back(int(base) + a);
  indices_.push_back(int(base) + b);
  indices_.push_back(int(base) + c);
  commands_.back().indexCount += 3;
}

void DrawList::addQuad(const Texture* texture, const Vec2 (&corners)[4], const Vec2 (&uvs)[4], Rgba8 color) {
  uint32_t base = beginMesh(texture);
  for (int i = 0; i < 4; ++i) vertex({corners[i], color, uvs[i]});
  triangle(base, 0, 1, 2);
  triangle(base, 0, 2, 3);
}

void DrawList::addRect(const RectF& r, Rgba8 color) {
  const Vec2 corners[4] = {{r.x, r.y}, {r.right(), r.y}, {r.right(), r.top()}, {r.x, r.top()}};
  const Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  addQuad(nullptr, corners, uvs, color);
}

// Each entry already holds the intersection with all those below it, so the top alone is the full
// clip and popping restores the previous one.
void DrawList::pushClip(const RectF& r) { clips_.push_back(clips_.empty() ? r : clips_.back().intersect(r)); }

void DrawList::popClip() {
  if (!clips_.empty()) clips_.pop_back();
}

// The layer commands carry no indices, and their step keeps batchFor() from joining triangles
// across a layer's edge.
void DrawList::beginLayer(uint8_t alpha) {
  bool clipped = !clips_.empty();
  commands_.push_back({nullptr, uint32_t(indices_.size()), 0, clipped, clipped ? clips_.back() : RectF{},
                       DrawStep::BeginLayer, alpha});
}

void DrawList::endLayer() {
  commands_.push_back({nullptr, uint32_t(indices_.size()), 0, false, RectF{}, DrawStep::EndLayer, 255});
}

// Vertices are compared as bytes, so 0.0 and -0.0 count as different. Clips are compared only
// where they apply, and a missing mark equals one set at the very end.
bool DrawList::sameAs(const DrawList& o) const {
  auto sameBytes = [](const auto& a, const auto& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0);
  };
  if (!sameBytes(vertices_, o.vertices_) || indices_ != o.indices_ || alive_ != o.alive_ ||
      appLayersEnd() != o.appLayersEnd() || commands_.size() != o.commands_.size())
    return false;
  for (size_t i = 0; i < commands_.size(); ++i) {
    const DrawCommand &a = commands_[i], &b = o.commands_[i];
    if (a.texture != b.texture || a.firstIndex != b.firstIndex || a.indexCount != b.indexCount || a.clipped != b.clipped ||
        a.step != b.step || a.layerAlpha != b.layerAlpha || (a.clipped && !(a.clip == b.clip)))
      return false;
  }
  return true;
}

// Only the last entry is checked, which catches runs of one texture cheaply; A, B, A stores A
// twice, which merely holds another reference.
void DrawList::keepAlive(const TexturePtr& t) {
  if (t && (alive_.empty() || alive_.back() != t)) alive_.push_back(t);
}

}  // namespace gb
