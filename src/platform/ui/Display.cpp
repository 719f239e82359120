#include "platform/ui/Display.h"

#include <cmath>

#include "platform/Error.h"

namespace gb {
namespace {
Display* gDisplay = nullptr;
}

Display* Display::current() { return gDisplay; }
void Display::install(Display* d) { gDisplay = d; }

void readScreen(const RectF& source, RgbaImage& image, int destX, int destY) {
  Display* d = Display::current();
  if (!d) throw Error("screen read-back needs a display, and none is running");
  image.blitBottomLeft(d->readPixels(source), destX, destY);
}

}  // namespace gb
