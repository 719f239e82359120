#pragma once
#include <functional>
#include <string>

#include "platform/backend/App.h"
#include "platform/ui/DrawList.h"
#include "platform/ui/RgbaImage.h"

namespace gb::test {

// Walks the tour headless in one language and window size, and calls `visit` at each of its
// screenshot steps instead of writing a file. The Russian walk leaves out the checks of English
// texts. A failing tour line ends the walk with a gtest failure.
void walkTour(const std::string& lang, int width, int height,
              const std::function<void(App& app, const std::string& step)>& visit);

// The screen drawn now, read back whole.
RgbaImage drawScreen();

// The bounding box of a node's rectangle on screen, in whole pixels (bottom-left origin), cut to
// the screen.
RectF screenBox(const Node& n);

// WCAG relative luminance of an sRGB colour, and the contrast ratio of two colours (1 to 21).
double luminance(Rgba8 c);
double contrast(Rgba8 a, Rgba8 b);

}  // namespace gb::test
