/*
 * Holds the one installed display and the state of app-layer holds, and routes screen read-back to
 * that display. The hold count and the area live apart from the display, so both can be set while
 * none is installed.
 */
#include "platform/ui/Display.h"

#include <cmath>

#include "platform/Error.h"

namespace gb {
namespace {
Display* gDisplay = nullptr;
int gAppLayerHolds = 0;
RectF gAppLayersArea;
}  // namespace

Display* Display::current() { return gDisplay; }
void Display::install(Display* d) { gDisplay = d; }

void Display::holdAppLayers() { ++gAppLayerHolds; }
// Holds are counted, so overlapping captures each keep the copy going; the last release also
// resets the area to the whole screen. A surplus release leaves the count at zero.
void Display::releaseAppLayers() {
  if (gAppLayerHolds > 0) --gAppLayerHolds;
  if (gAppLayerHolds == 0) gAppLayersArea = {};
}
bool Display::appLayersHeld() { return gAppLayerHolds > 0; }
void Display::setAppLayersArea(const RectF& area) {
  gAppLayersArea = area;
  if (gDisplay) gDisplay->prepareAppLayers(area);
}
RectF Display::appLayersArea() { return gAppLayersArea; }

namespace {
Display& running() {
  Display* d = Display::current();
  if (!d) throw Error("screen read-back needs a display, and none is running");
  return *d;
}
}  // namespace

void readScreen(const RectF& source, RgbaImage& image, int destX, int destY, ScreenLayers layers) {
  if (layers == ScreenLayers::AppOnly) running().readAppPixels(source).copyTo(image, destX, destY);
  else image.blitBottomLeft(running().readPixels(source), destX, destY);
}

ScreenPixels readAppLayers(const RectF& source) { return running().readAppPixels(source); }

}  // namespace gb
