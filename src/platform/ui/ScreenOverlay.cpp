/*
 * Keeps the existing overlays in the order they were constructed and offers a back-key press from
 * the newest to the oldest, passing over hidden ones, until one takes it.
 */
#include "platform/ui/ScreenOverlay.h"

#include <algorithm>

#include "platform/device/BackKey.h"

namespace gb {
namespace {
std::vector<ScreenOverlay*>& overlays() {
  static std::vector<ScreenOverlay*> v;
  return v;
}

bool offerBackKey() {
  auto& all = overlays();
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if ((*it)->overlayVisible() && (*it)->overlayBackKey()) return true;
  return false;
}
}  // namespace

ScreenOverlay::ScreenOverlay() {
  overlays().push_back(this);
  // The same function is handed over each time; it reads the list when called, so it returns false
  // once no overlay is left.
  BackKey::setTaker(offerBackKey);
}
ScreenOverlay::~ScreenOverlay() { std::erase(overlays(), this); }

const std::vector<ScreenOverlay*>& ScreenOverlay::all() { return overlays(); }

}  // namespace gb
