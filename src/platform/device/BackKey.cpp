/*
 * Collects presses in an atomic flag until beginFrame() turns them into the state of one frame.
 */
#include "platform/device/BackKey.h"

#include <atomic>

namespace gb {
namespace {
std::atomic<bool> gPending{false};
bool gDown = false;

std::function<bool()>& taker() {
  static std::function<bool()> t;
  return t;
}
}  // namespace

void BackKey::press() { gPending = true; }
bool BackKey::wentDown() { return gDown; }
void BackKey::beginFrame() {
  // Read and cleared in one step: several presses between frames count as one.
  gDown = gPending.exchange(false);
  if (gDown && taker() && taker()()) gDown = false;
}
void BackKey::setTaker(std::function<bool()> t) { taker() = std::move(t); }
void BackKey::reset() {
  gPending = false;
  gDown = false;
}

}  // namespace gb
