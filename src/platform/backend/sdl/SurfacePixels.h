#pragma once
#include <string>

#include <SDL.h>

#include "platform/ui/RgbaImage.h"

namespace gb {

// The pixels of an SDL surface as an RgbaImage. Takes the surface over (it is freed, also on
// failure); `what` names it in the error message.
RgbaImage takeSurfacePixels(SDL_Surface* surface, const std::string& what);

}  // namespace gb
