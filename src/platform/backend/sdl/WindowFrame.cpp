#include "platform/backend/sdl/WindowFrame.h"

#include <algorithm>

namespace gb {

WindowFrame placeWindow(WindowFrame usable, int width, int height, int titleBar) {
  if (width <= 0 || height <= 0) {
    // A tenth of the height and of the width stays free around the frame.
    height = std::max(160, (usable.height - titleBar) * 9 / 10);
    width = height * 9 / 16;
    if (width > usable.width * 9 / 10) {
      width = std::max(90, usable.width * 9 / 10);
      height = width * 16 / 9;
    }
  }
  int x = usable.x + std::max(0, (usable.width - width) / 2);
  int y = usable.y + titleBar + std::max(0, (usable.height - titleBar - height) / 2);
  return {x, y, width, height};
}

}  // namespace gb
