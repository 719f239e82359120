#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "helpers/ScratchFolder.h"
#include "platform/backend/Png.h"
#include "platform/backend/sdl/SdlWindow.h"
#include "platform/device/BackKey.h"
#include "platform/device/Log.h"
#include "platform/rx/MainLoopQueue.h"
#include "platform/ui/UiFixture.h"

namespace gb {
namespace {

// The window backend on SDL's dummy video driver: a real window and software renderer
// without a screen. Events are pushed into SDL's queue as the system would deliver them.
class SdlWindowTest : public test::UiFixture {
 protected:
  void SetUp() override {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!driver || std::strcmp(driver, "dummy") != 0) GTEST_SKIP() << "needs SDL_VIDEODRIVER=dummy";
    UiFixture::SetUp();
    BackKey::reset();
    window = std::make_unique<SdlWindow>(SdlWindow::Options{"Glimmerbox", 540, 960, true, ""});
    window->attach(scene.get());
  }
  void TearDown() override {
    if (!window) return;
    window.reset();
    BackKey::reset();
    UiFixture::TearDown();
  }
  static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  static SDL_Event mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
  }
  static SDL_Event key(SDL_Scancode code) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = code;
    return e;
  }
  std::unique_ptr<SdlWindow> window;
};

// The loop waits for input while nothing moves; work from another thread must end the wait.
TEST_F(SdlWindowTest, WorkPostedFromAnotherThreadEndsAWaitForInput) {
  window->pollInput();  // the window's own first events
  window->pollInput();
  EXPECT_FALSE(window->hadInput());
  std::thread worker([] { MainLoopQueue::post([] {}); });
  worker.join();
  auto start = std::chrono::steady_clock::now();
  window->waitForInput(60);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  window->pollInput();
  EXPECT_TRUE(window->hadInput());
  MainLoopQueue::clear();
}

TEST_F(SdlWindowTest, MouseAndFingerBecomeThePointerWithTheOriginAtTheBottomLeft) {
  EXPECT_EQ(window->size(), (Vec2{540, 960}));
  EXPECT_EQ(UiSystem::screenSize(), (Vec2{540, 960}));

  push(mouse(SDL_MOUSEBUTTONDOWN, 100, 860));
  window->pollInput();
  EXPECT_TRUE(EventSystem::pointerHeld());
  EXPECT_EQ(EventSystem::pointerPosition(), (Vec2{100, 100}));
  push(mouse(SDL_MOUSEBUTTONUP, 100, 860));
  push(mouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_TOUCH_MOUSEID));  // made from a touch: ignored
  window->pollInput();
  EXPECT_FALSE(EventSystem::pointerHeld());

  SDL_Event f{};
  f.type = SDL_FINGERDOWN;
  f.tfinger.fingerId = 7;
  f.tfinger.x = 0.5f;
  f.tfinger.y = 0.25f;
  push(f);
  window->pollInput();
  EXPECT_EQ(EventSystem::pointerPosition(), (Vec2{270, 720}));
  f.type = SDL_FINGERUP;
  push(f);
  window->pollInput();
  EXPECT_FALSE(EventSystem::pointerHeld());
}

TEST_F(SdlWindowTest, EscapeAndTheAndroidBackKeyPressBackAndClosingAsksToQuit) {
  for (SDL_Scancode code : {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_AC_BACK}) {
    push(key(code));
    window->pollInput();
    BackKey::beginFrame();
    EXPECT_TRUE(BackKey::wentDown());
    BackKey::beginFrame();
    EXPECT_FALSE(BackKey::wentDown());
  }
  EXPECT_FALSE(window->quitRequested());
  SDL_Event q{};
  q.type = SDL_QUIT;
  push(q);
  window->pollInput();
  EXPECT_TRUE(window->quitRequested());
}

TEST_F(SdlWindowTest, ReadsBackTheFrameItPresented) {
  Node* c = canvas(CanvasMode::Overlay);
  image(c, "red", {-220, -430}, {100, 100}, {1, 0, 0, 1});  // centred on (50, 50)
  window->frame();
  RgbaImage px = window->readPixels({40, 40, 20, 20});
  EXPECT_EQ(px.pixel(10, 10), (Rgba8{255, 0, 0, 255}));
  EXPECT_EQ(window->readPixels({200, 200, 1, 1}).pixel(0, 0), (Rgba8{0, 0, 0, 255}));
}

// The icon is no part of the first frame: it is read once that frame is presented, and only
// then; a file that cannot be read says so then, once.
TEST_F(SdlWindowTest, TheIconIsReadOnceTheFirstFrameIsPresented) {
  test::ScratchFolder dir;
  RgbaImage red(4, 4);
  red.fill({255, 0, 0, 255});
  auto png = encodePng(red);
  dir.write("icon.png", std::string(png.begin(), png.end()));
  dir.write("broken.png", "not a picture");
  window.reset();
  Log::setEcho(false);
  for (const char* file : {"icon.png", "broken.png"}) {
    SCOPED_TRACE(file);
    Log::clear();
    window = std::make_unique<SdlWindow>(SdlWindow::Options{"Glimmerbox", 540, 960, true, (dir.path() / file).string()});
    window->attach(scene.get());
    EXPECT_EQ(Log::errorCount(), 0u);
    window->frame();
    window->frame();
    bool broken = std::string(file) == "broken.png";
    EXPECT_EQ(Log::errorCount(), broken ? 1u : 0u) << Log::lastError();
    if (broken) {
      EXPECT_NE(Log::lastError().find("the window's icon cannot be read"), std::string::npos);
    }
    window.reset();
  }
  Log::setEcho(true);
  window = std::make_unique<SdlWindow>(SdlWindow::Options{"Glimmerbox", 540, 960, true, ""});
  window->attach(scene.get());
}

}  // namespace
}  // namespace gb

namespace gb {
namespace {

TEST(SdlWindowRendererTest, GlOnTheCpuIsToldFromGlOnAGraphicsChip) {
  struct Case {
    const char* glRenderer;
    bool software;
  };
  for (Case c : {Case{"llvmpipe (LLVM 15.0.6, 256 bits)", true}, Case{"softpipe", true},
                 Case{"Mesa DRI Intel(R) UHD Graphics 620 (KBL GT2)", false}, Case{"Software Rasterizer", true},
                 Case{"Gallium 0.4 on SWRAST", true}, Case{"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)", false},
                 Case{"", false}})
    EXPECT_EQ(isSoftwareRasteriser(c.glRenderer), c.software) << c.glRenderer;
}

// Without a device file of a graphics chip GL can only draw on the CPU, and the window does not
// make a GL renderer to find that out.
TEST(SdlWindowRendererTest, AGraphicsDeviceIsADrmNodeOrNvidiasControlFile) {
  struct Case {
    const char* what;
    std::vector<const char*> files;
    bool device;
  };
  for (const Case& c : {Case{"no device files", {}, false}, Case{"an empty dri folder", {"dri/.keep"}, false},
                        Case{"other devices only", {"null", "snd/pcmC0D0p", "fb0"}, false},
                        Case{"a render node", {"dri/renderD128"}, true}, Case{"a card", {"dri/card0"}, true},
                        Case{"NVIDIA's driver", {"nvidiactl", "nvidia0"}, true}}) {
    SCOPED_TRACE(c.what);
    test::ScratchFolder dev;
    for (const char* f : c.files) dev.write(f, "");
    EXPECT_EQ(hasGraphicsDevice(dev.path()), c.device);
  }
  EXPECT_FALSE(hasGraphicsDevice("/nonexistent/dev"));
}

}  // namespace
}  // namespace gb
