#include "platform/device/BackKey.h"

#include <atomic>

namespace gb {
namespace {
std::atomic<bool> gPending{false};
bool gDown = false;
}  // namespace

void BackKey::press() { gPending = true; }
bool BackKey::wentDown() { return gDown; }
void BackKey::beginFrame() { gDown = gPending.exchange(false); }
void BackKey::reset() {
  gPending = false;
  gDown = false;
}

}  // namespace gb
