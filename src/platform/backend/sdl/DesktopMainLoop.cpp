/*
 * Alternates turns with waits for input, asking ended() before each turn, even the first.
 */
#include "platform/backend/WindowLoop.h"
#include "platform/backend/sdl/SdlWindow.h"

namespace gb {

void runWindowLoop(WindowLoop& loop, SdlWindow& window, bool (*ended)(void*), void* context) {
  while (!ended(context)) {
    double idle = loop.turn();
    if (idle > 0) window.waitForInput(idle);
  }
}

}  // namespace gb
