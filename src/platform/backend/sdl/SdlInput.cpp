/*
 * Each event passes through one switch, which either sets a flag for the owner to read afterwards
 * or calls EventSystem or BackKey on the spot. Mouse and touch share one pointer: fingerDown_ and
 * finger_ decide which of them may drive it.
 */
#include "platform/backend/sdl/SdlInput.h"

#include "platform/device/BackKey.h"
#include "platform/ui/EventSystem.h"

namespace gb {

void SdlInput::handle(const SDL_Event& e, Vec2 windowSize, Vec2 outputSize) {
  // Window coordinates (top-left origin) to renderer pixels (bottom-left origin).
  float kx = windowSize.x > 0 ? outputSize.x / windowSize.x : 1, ky = windowSize.y > 0 ? outputSize.y / windowSize.y : 1;
  // With a 400 × 300 window and an 800 × 600 output both factors are 2, so a click at (100, 50)
  // becomes (200, 500).
  auto fromWindow = [&](float x, float y) { return Vec2{x * kx, outputSize.y - y * ky}; };
  // SDL gives touches as fractions of the window, so they scale by the output size alone.
  auto fromTouch = [&](float x, float y) { return Vec2{x * outputSize.x, outputSize.y - y * outputSize.y}; };
  switch (e.type) {
    case SDL_QUIT:
      quit_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) resized_ = true;
      break;
    case SDL_KEYDOWN:
      // Repeats are skipped so that holding the key counts as one press.
      if (!e.key.repeat && (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE || e.key.keysym.scancode == SDL_SCANCODE_AC_BACK))
        BackKey::press();
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && !fingerDown_)
        EventSystem::pointerDown(fromWindow(float(e.button.x), float(e.button.y)));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && !fingerDown_)
        EventSystem::pointerUp(fromWindow(float(e.button.x), float(e.button.y)));
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID && !fingerDown_)
        EventSystem::pointerMove(fromWindow(float(e.motion.x), float(e.motion.y)));
      break;
    case SDL_MOUSEWHEEL:
      if (e.wheel.which != SDL_TOUCH_MOUSEID) {
        // A flipped wheel reports its values reversed; the factor turns them back.
        float dir = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        EventSystem::scroll(EventSystem::pointerPosition(), {e.wheel.preciseX * dir, e.wheel.preciseY * dir});
      }
      break;
    case SDL_FINGERDOWN:
      // A second finger is ignored until the first lifts; finger_ means something only while
      // fingerDown_ is set.
      if (!fingerDown_) {
        fingerDown_ = true;
        finger_ = e.tfinger.fingerId;
        EventSystem::pointerDown(fromTouch(e.tfinger.x, e.tfinger.y));
      }
      break;
    case SDL_FINGERMOTION:
      if (fingerDown_ && e.tfinger.fingerId == finger_) EventSystem::pointerMove(fromTouch(e.tfinger.x, e.tfinger.y));
      break;
    case SDL_FINGERUP:
      if (fingerDown_ && e.tfinger.fingerId == finger_) {
        fingerDown_ = false;
        EventSystem::pointerUp(fromTouch(e.tfinger.x, e.tfinger.y));
      }
      break;
    default:
      break;
  }
}

}  // namespace gb
