#pragma once
#include "platform/backend/sdl/SdlCapture.h"

namespace gb {

// The browser's microphone through SDL. Its samples arrive between frames on the main thread,
// the only one that could wait for them, so nobody waits.
class BrowserCapture final : public SdlCapture {
 public:
  std::string name() const override { return "the browser's microphone"; }
  bool arrivesDuringWaits() const override { return false; }
};

}  // namespace gb
