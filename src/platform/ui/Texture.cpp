#include "platform/ui/Texture.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace gb {
namespace {
std::atomic<uint64_t> gNextId{1};

std::vector<Texture::ReleaseListener*>& listeners() {
  static std::vector<Texture::ReleaseListener*> l;
  return l;
}
}  // namespace

Texture::Texture(RgbaImage pixels) : pixels_(std::move(pixels)), id_(gNextId++) {}

Texture::~Texture() {
  for (auto* l : listeners()) l->textureReleased(id_);
}

void Texture::addReleaseListener(ReleaseListener* l) {
  auto& v = listeners();
  if (std::find(v.begin(), v.end(), l) == v.end()) v.push_back(l);
}

void Texture::removeReleaseListener(ReleaseListener* l) { std::erase(listeners(), l); }

}  // namespace gb
