#include "platform/ui/ScreenOverlay.h"

#include <algorithm>

namespace gb {
namespace {
std::vector<ScreenOverlay*>& overlays() {
  static std::vector<ScreenOverlay*> v;
  return v;
}
}  // namespace

ScreenOverlay::ScreenOverlay() { overlays().push_back(this); }
ScreenOverlay::~ScreenOverlay() { std::erase(overlays(), this); }

const std::vector<ScreenOverlay*>& ScreenOverlay::all() { return overlays(); }

}  // namespace gb
