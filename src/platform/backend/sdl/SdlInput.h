#pragma once
#include <SDL.h>

#include <utility>

#include "platform/math/Vec.h"

namespace gb {

// Turns SDL events into the pointer, the back key and the quit request. The pointer is the
// mouse, or the first finger while one is down (the mouse events SDL makes from touches are
// ignored); positions become screen pixels with the origin at the bottom left.
class SdlInput {
 public:
  void handle(const SDL_Event& e, Vec2 windowSize, Vec2 outputSize);
  bool quitRequested() const { return quit_; }
  bool resized() { return std::exchange(resized_, false); }

 private:
  bool quit_ = false, resized_ = false;
  bool fingerDown_ = false;
  SDL_FingerID finger_ = 0;
};

}  // namespace gb
