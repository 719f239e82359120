/*
 * Converts a surface to RGBA byte order and copies it into an image, releasing both surfaces on
 * failure as well as on success.
 */
#include "platform/backend/sdl/SurfacePixels.h"

#include <cstring>

#include "platform/Error.h"

namespace gb {

RgbaImage takeSurfacePixels(SDL_Surface* surface, const std::string& what) {
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(surface);
  if (!rgba) throw Error(what + " cannot be converted: " + SDL_GetError());
  RgbaImage img;
  try {
    img = RgbaImage(rgba->w, rgba->h);
  } catch (...) {
    SDL_FreeSurface(rgba);
    throw;
  }
  // Copied row by row because the surface's pitch may include padding that the image's stride
  // lacks.
  for (int y = 0; y < rgba->h; ++y)
    std::memcpy(img.data() + size_t(y) * size_t(img.stride()),
                static_cast<uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch), size_t(img.stride()));
  SDL_FreeSurface(rgba);
  return img;
}

}  // namespace gb
