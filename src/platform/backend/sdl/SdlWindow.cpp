#include "platform/backend/sdl/SdlWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/Error.h"
#include "platform/backend/Png.h"
#include "platform/backend/sdl/FramePacer.h"
#include "platform/backend/sdl/ScreenRead.h"
#include "platform/backend/sdl/SdlDrawer.h"
#include "platform/backend/sdl/SdlInput.h"
#include "platform/backend/sdl/TtfTextEngine.h"
#include "platform/backend/sdl/WindowFrame.h"
#include "platform/device/Log.h"
#include "platform/rx/MainLoopQueue.h"
#include "platform/store/ResourceStore.h"
#include "platform/ui/UiSystem.h"

namespace gb {

namespace {
Uint32 gWakeEvent = 0;  // an event of our own that only ends a wait
constexpr int kTitleBar = 40;  // pixels a window manager's title bar may take above the window

void wakeUp() {
  SDL_Event e{};
  e.type = gWakeEvent;
  SDL_PushEvent(&e);
}
// SDL_RENDER_DRIVER (or its hint) names the renderer the user wants, whatever it costs.
bool userChoseRenderer() {
  const char* d = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  return d && *d;
}

// The GL renderer's name when GL rasterises on the CPU (Mesa's llvmpipe, softpipe, swrast),
// else empty. The renderer's context is current once it is made.
std::string softwareRasteriser(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::string_view(info.name).rfind("opengl", 0) != 0)
    return {};
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned kGlRenderer = 0x1F01;
  const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
  if (!name) return {};
  std::string gl(reinterpret_cast<const char*>(name));
  return isSoftwareRasteriser(gl) ? gl : std::string();
}
}  // namespace

bool isSoftwareRasteriser(std::string_view glRenderer) {
  std::string lower(glRenderer);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  for (const char* name : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
    if (lower.find(name) != std::string::npos) return true;
  return false;
}

bool hasGraphicsDevice(const std::filesystem::path& devices) {
  std::error_code ec;
  if (std::filesystem::exists(devices / "nvidiactl", ec)) return true;
  for (std::filesystem::directory_iterator it(devices / "dri", ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.starts_with("card") || name.starts_with("renderD")) return true;
  }
  return false;
}

struct SdlWindow::Impl {
  bool videoStarted = false;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<SdlDrawer> drawer;
  std::unique_ptr<TtfTextEngine> text;
  SdlInput input;
  std::optional<FramePacer> pacer;
  DrawList list;
  Scene* scene = nullptr;
  Vec2 output;  // renderer pixels
  bool hadInput = false;
  std::string icon;  // its file, until it is set: after the first frame, which it is no part of

  void setIcon() {
    try {
      auto bytes = ResourceStore::readFile(icon);
      if (!bytes) throw Error("it cannot be read");
      RgbaImage img = decodeImage(*bytes, icon);
      SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(img.data(), img.width(), img.height(), 32, img.stride(),
                                                          SDL_PIXELFORMAT_RGBA32);
      if (!s) throw Error(SDL_GetError());
      SDL_SetWindowIcon(window, s);
      SDL_FreeSurface(s);
    } catch (const Error& e) {
      Log::error("the window's icon cannot be read from " + icon + ": " + e.what());
    }
    icon.clear();
  }

  ~Impl() {
    drawer.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  Vec2 windowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    return {float(w), float(h)};
  }
  void measure() {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0) return;
    output = {float(w), float(h)};
    UiSystem::setScreenSize(output);
  }
  // The display's refresh rate where SDL knows it (0: unknown) and whether the present waits
  // for it.
  void startPacing() {
    SDL_DisplayMode mode{};
    int hz = SDL_GetWindowDisplayMode(window, &mode) == 0 ? mode.refresh_rate : 0;
    if (hz <= 0 && SDL_GetDesktopDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window)), &mode) == 0)
      hz = mode.refresh_rate;
    SDL_RendererInfo info{};
    bool waits = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
    pacer.emplace(double(hz), waits);
  }
  void pace() {
    using clock = std::chrono::steady_clock;
    double now = std::chrono::duration<double>(clock::now().time_since_epoch()).count();
    double delay = pacer->delayBeforePresent(now);
    if (delay > 0) std::this_thread::sleep_for(std::chrono::duration<double>(delay));
  }
  void render(bool keepAppLayers) {
    if (scene) UiSystem::build(*scene, list);
    else list.clear();
    appLayers.fresh = false;
    drawer->draw(list, int(output.y),
                 keepAppLayers ? appLayers.taker(renderer, int(output.x), int(output.y)) : nullptr);
  }
  AppLayersCopy appLayers;
  ScreenReader screen;
};

SdlWindow::SdlWindow(Options options) : impl_(std::make_unique<Impl>()) {
  if (Display::current()) throw Error("a display is running already; only one may exist at a time");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw Error(std::string("the video system cannot start: ") + SDL_GetError());
  impl_->videoStarted = true;
  // Opened hidden and shown once placed: in the usable area, with room for the title bar.
  WindowFrame usable{0, 0, 1366, 768};
  if (SDL_Rect r; SDL_GetDisplayUsableBounds(0, &r) == 0) usable = {r.x, r.y, r.w, r.h};
  WindowFrame frame = placeWindow(usable, options.width, options.height, kTitleBar);
  impl_->window = SDL_CreateWindow(options.title.c_str(), frame.x, frame.y, frame.width, frame.height,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (!impl_->window) throw Error(std::string("the window cannot be made: ") + SDL_GetError());
  SDL_ShowWindow(impl_->window);
  impl_->icon = options.icon;

  // Making a GL renderer only to find it draws on the CPU costs more than the rest of the start.
  if (!options.software && !userChoseRenderer() && !hasGraphicsDevice("/dev")) {
    Log::info("no graphics device (nothing in /dev/dri, no /dev/nvidiactl); drawing in software");
    options.software = true;
  }
  if (!options.software)
    impl_->renderer = SDL_CreateRenderer(impl_->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (impl_->renderer && !userChoseRenderer()) {
    // GL on a rasteriser in software costs several times SDL's own software renderer.
    if (std::string gl = softwareRasteriser(impl_->renderer); !gl.empty()) {
      Log::info("the accelerated renderer draws in software (" + gl + "); SDL's software renderer is cheaper");
      SDL_DestroyRenderer(impl_->renderer);
      impl_->renderer = nullptr;
      options.software = true;
    }
  }
  if (!impl_->renderer) {
    if (!options.software) Log::info(std::string("no hardware renderer (") + SDL_GetError() + "); drawing in software");
    // SDL would present the software renderer's frames through GL where it can (X11), which is
    // what a CPU rasteriser does dearly; the window system's own images cost less.
    if (!SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION)) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    impl_->renderer = SDL_CreateRenderer(impl_->window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_PRESENTVSYNC);
  }
  if (!impl_->renderer) throw Error(std::string("no renderer for the window: ") + SDL_GetError());
  impl_->drawer = std::make_unique<SdlDrawer>(impl_->renderer, true);
  impl_->startPacing();
  impl_->text = std::make_unique<TtfTextEngine>();
  impl_->measure();
  if (gWakeEvent == 0) gWakeEvent = SDL_RegisterEvents(1);
  if (gWakeEvent != Uint32(-1)) MainLoopQueue::setWakeup(&wakeUp);
  Display::install(this);
  TextEngine::install(impl_->text.get());
}

SdlWindow::~SdlWindow() {
  MainLoopQueue::setWakeup(nullptr);
  if (TextEngine::current() == impl_->text.get()) TextEngine::install(nullptr);
  if (Display::current() == this) Display::install(nullptr);
}

void SdlWindow::attach(Scene* scene) { impl_->scene = scene; }

void SdlWindow::pollInput() {
  SDL_Event e;
  impl_->hadInput = false;
  while (SDL_PollEvent(&e)) {
    impl_->hadInput = true;
    impl_->input.handle(e, impl_->windowSize(), impl_->output);
    if (impl_->input.resized()) impl_->measure();
  }
}

void SdlWindow::frame() {
  impl_->render(Display::appLayersHeld());
  impl_->pace();
  SDL_RenderPresent(impl_->renderer);
  if (!impl_->icon.empty()) impl_->setIcon();
}

bool SdlWindow::quitRequested() const { return impl_->input.quitRequested(); }

bool SdlWindow::hadInput() const { return impl_->hadInput; }

void SdlWindow::waitForInput(double seconds) {
  // Whole milliseconds, rounded up: waking early would only wait again.
  int ms = int(std::ceil(std::min(seconds, 3600.0) * 1000));
  if (ms > 0) SDL_WaitEventTimeout(nullptr, ms);  // leaves the event for the next poll
}

Vec2 SdlWindow::size() const { return impl_->output; }

void SdlWindow::setClipboard(const std::string& text) {
  if (SDL_SetClipboardText(text.c_str()) != 0) Log::error(std::string("the clipboard cannot take the text: ") + SDL_GetError());
}

RgbaImage SdlWindow::readPixels(const RectF& source) {
  // After presenting, the back buffer holds nothing reliable: draw the frame again, unpresented.
  impl_->render(false);
  return impl_->screen.read(impl_->renderer, int(impl_->output.x), int(impl_->output.y), source).toRgba();
}

void SdlWindow::prepareAppLayers(const RectF& area) {
  impl_->appLayers.prepare(area, int(impl_->output.x), int(impl_->output.y));
}

// The frame just presented kept its app layers when a capture was waiting for them.
ScreenPixels SdlWindow::readAppPixels(const RectF& source) {
  return impl_->appLayers.read(source, int(impl_->output.x), int(impl_->output.y), [this] { impl_->render(true); });
}

}  // namespace gb
