#include "platform/backend/headless/HeadlessDisplay.h"

#include <SDL.h>

#include <bit>
#include <fstream>
#include <utility>

#include "platform/Error.h"
#include "platform/backend/Png.h"
#include "platform/backend/sdl/ScreenRead.h"
#include "platform/backend/sdl/SdlDrawer.h"
#include "platform/backend/sdl/TtfTextEngine.h"
#include "platform/device/FreedMemory.h"
#include "platform/ui/UiSystem.h"

namespace gb {

struct HeadlessDisplay::Impl {
  Options options;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<SdlDrawer> drawer;
  std::unique_ptr<TtfTextEngine> text;
  DrawList list;
  Scene* scene = nullptr;
  bool stale = true;  // the surface does not show the current frame yet
  uint64_t framesDrawn = 0;
  AppLayersCopy appLayers;
  ScreenReader screen;

  ScreenPixels read(const RectF& source);  // of the frame as it is now drawn

  void draw(bool keepAppLayers) {
    if (scene) UiSystem::build(*scene, list);
    else list.clear();
    appLayers.fresh = false;
    drawer->draw(list, options.height,
                 keepAppLayers ? appLayers.taker(renderer, options.width, options.height) : nullptr);
    SDL_RenderFlush(renderer);
    list.clear();  // the textures it holds may go now
    stale = false;
    ++framesDrawn;
  }

  ~Impl() {
    drawer.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
  }
};

HeadlessDisplay::HeadlessDisplay(Options options) : impl_(std::make_unique<Impl>()) {
  if (Display::current()) throw Error("a display is running already; only one may exist at a time");
  if (options.width <= 0 || options.height <= 0 || options.width > 8192 || options.height > 8192)
    throw Error("a headless screen of " + std::to_string(options.width) + " × " + std::to_string(options.height) +
                " pixels cannot be made");
  impl_->options = options;
  // ARGB8888 is the software renderer's fast path; read-back converts to RGBA.
  impl_->surface = SDL_CreateRGBSurfaceWithFormat(0, options.width, options.height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!impl_->surface) throw Error(std::string("the headless screen cannot be made: ") + SDL_GetError());
  impl_->renderer = SDL_CreateSoftwareRenderer(impl_->surface);
  if (!impl_->renderer) throw Error(std::string("the software renderer cannot start: ") + SDL_GetError());
  impl_->drawer = std::make_unique<SdlDrawer>(impl_->renderer, options.smoothScaling);
  impl_->text = std::make_unique<TtfTextEngine>();
  UiSystem::setScreenSize({float(options.width), float(options.height)});
  Display::install(this);
  TextEngine::install(impl_->text.get());
}

HeadlessDisplay::~HeadlessDisplay() {
  if (TextEngine::current() == impl_->text.get()) TextEngine::install(nullptr);
  if (Display::current() == this) Display::install(nullptr);
}

void HeadlessDisplay::attach(Scene* scene) {
  impl_->scene = scene;
  impl_->stale = true;
}

void HeadlessDisplay::frame() {
  impl_->stale = true;
  impl_->appLayers.fresh = false;
  if (!impl_->scene) return;
  if (impl_->options.drawEveryFrame) impl_->draw(Display::appLayersHeld());
  else UiSystem::layout(*impl_->scene);
}

void HeadlessDisplay::drawNow() { impl_->draw(Display::appLayersHeld()); }

Vec2 HeadlessDisplay::size() const { return {float(impl_->options.width), float(impl_->options.height)}; }

ScreenPixels HeadlessDisplay::Impl::read(const RectF& source) {
  if (stale) draw(Display::appLayersHeld());
  return screen.read(renderer, options.width, options.height, source);
}

RgbaImage HeadlessDisplay::readPixels(const RectF& source) { return impl_->read(source).toRgba(); }

void HeadlessDisplay::prepareAppLayers(const RectF& area) {
  impl_->appLayers.prepare(area, impl_->options.width, impl_->options.height);
}

ScreenPixels HeadlessDisplay::readAppPixels(const RectF& source) {
  return impl_->appLayers.read(source, impl_->options.width, impl_->options.height, [this] { impl_->draw(true); });
}

void HeadlessDisplay::screenshot(const std::filesystem::path& file) {
  if (impl_->stale) impl_->draw(Display::appLayersHeld());
  // The screen itself is encoded, red and blue swapped into the encoder's order and back: a
  // copy of it would be 8 MiB of a 1080 × 1920 screen, the largest block of a run that takes many.
  static_assert(std::endian::native == std::endian::little, "ARGB8888 reads B, G, R, A byte by byte");
  SDL_Surface* s = impl_->surface;
  auto swapRedAndBlue = [s] {
    for (int y = 0; y < s->h; ++y) {
      uint8_t* p = static_cast<uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch);
      for (int x = 0; x < s->w; ++x, p += 4) std::swap(p[0], p[2]);
    }
  };
  swapRedAndBlue();
  std::vector<uint8_t> png;
  try {
    png = encodePng(static_cast<const uint8_t*>(s->pixels), s->w, s->h, s->pitch);
  } catch (...) {
    swapRedAndBlue();
    throw;
  }
  swapRedAndBlue();
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (out) out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  if (!out) throw Error("the screenshot cannot be written to " + file.string());
  // A run of screenshots draws a screen only to read it, and seldom: what its drawing freed (the
  // scratch space that frames in a row would reuse) goes back at once.
  returnFreedMemory();
}

uint64_t HeadlessDisplay::framesDrawn() const { return impl_->framesDrawn; }

}  // namespace gb
