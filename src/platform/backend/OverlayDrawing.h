#pragma once
#include <string>

#include "platform/ui/DrawList.h"

namespace gb {

// Drawing helpers for what the program paints over the app itself (dialogs, ad overlays).
// One line of text centred in `box` at `size` pixels, in the app's font.
void drawCenteredText(DrawList& list, const std::string& text, const RectF& box, int size, bool bold, Rgba8 color);

}  // namespace gb
