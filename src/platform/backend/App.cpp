#include "platform/backend/App.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/adnet/AdNetwork.h"
#include "platform/adnet/SdkClock.h"
#include "platform/adnet/VideoAdNetwork.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Microphone.h"
#include "platform/audio/Mixer.h"
#include "platform/backend/AdOverlayView.h"
#include "platform/backend/PermissionDialog.h"
#include "platform/backend/Png.h"
#include "platform/backend/WindowLoop.h"
#include "platform/backend/headless/HeadlessDisplay.h"
#include "platform/backend/headless/OfflineAudio.h"
#include "platform/backend/headless/ScriptedMic.h"
#include "platform/backend/sdl/SdlAudioOutput.h"
#include "platform/backend/sdl/SdlCapture.h"
#include "platform/backend/sdl/SdlWindow.h"
#ifdef __EMSCRIPTEN__
#include "platform/backend/web/BrowserCapture.h"
#include "platform/backend/web/BrowserServices.h"
#endif
#include "platform/device/Application.h"
#include "platform/device/BackgroundWork.h"
#include "platform/device/BackKey.h"
#include "platform/device/Clock.h"
#include "platform/device/DataFolder.h"
#include "platform/device/FreedMemory.h"
#include "platform/java/SharedFolder.h"
#include "platform/device/Language.h"
#include "platform/device/Log.h"
#include "platform/device/Permission.h"
#include "platform/device/Random.h"
#include "platform/device/UrlOpener.h"
#include "platform/driver/DumpSections.h"
#include "platform/driver/Monkey.h"
#include "platform/java/BridgeAccess.h"
#include "platform/java/DesktopAndroidHost.h"
#include "platform/java/PicturesFolder.h"
#include "platform/driver/ScriptRunner.h"
#include "platform/driver/StateDump.h"
#include "platform/scene/FrameDemand.h"
#include "platform/scene/FrameLoop.h"
#include "platform/scene/SceneLoader.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/ResourceStore.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/ScreenOverlay.h"
#include "platform/ui/UiSystem.h"

namespace gb {
namespace {

Permission::Mode permissionMode(const std::string& s) {
  if (s == "granted") return Permission::Mode::Granted;
  if (s == "denied") return Permission::Mode::Denied;
  if (s == "ask-deny") return Permission::Mode::AskDeny;
  return Permission::Mode::AskGrant;
}

// --store KEY=VALUE: an integer when VALUE is one, a float when it has a dot, else a text.
void writeStoreFlag(const std::string& key, const std::string& value) {
  auto& store = KeyValueStore::current();
  char* end = nullptr;
  if (!value.empty() && value.find('.') == std::string::npos) {
    long v = std::strtol(value.c_str(), &end, 10);
    if (*end == 0 && v >= INT32_MIN && v <= INT32_MAX) return store.setInt(key, int(v));
  }
  if (value.find('.') != std::string::npos) {
    float f = std::strtof(value.c_str(), &end);
    if (*end == 0) return store.setFloat(key, f);
  }
  store.setString(key, value);
}

std::filesystem::path sceneFile(const Options& o) {
  if (!o.scene.empty()) return o.scene;
  auto found = ResourceStore::find("scene/glimmerbox.json");
  if (!found) throw Error("the scene file scene/glimmerbox.json is not among the assets (see --assets)");
  return *found;
}

#ifndef __EMSCRIPTEN__
bool hasDisplay() {
  auto set = [](const char* v) { return v && *v; };
  return set(std::getenv("DISPLAY")) || set(std::getenv("WAYLAND_DISPLAY")) || set(std::getenv("SDL_VIDEODRIVER"));
}
#endif

// The ad networks' clock headless: the app's real time, which follows the virtual clock there.
class AppRealTimeClock final : public SdkClock {
 public:
  double now() const override { return Time::realTime(); }
};

struct AdFills {
  AdFill primary, second;
};
AdFills adFills(const std::string& mode) {
  if (mode == "nofill") return {AdFill::Never, AdFill::Never};
  if (mode == "second-only") return {AdFill::Never, AdFill::Always};
  return {AdFill::Always, AdFill::Always};
}

const char* overlayName(AdOverlayKind k) {
  switch (k) {
    case AdOverlayKind::Interstitial: return "interstitial";
    case AdOverlayKind::RewardedVideo: return "rewarded";
    case AdOverlayKind::SecondVideo: return "second";
    case AdOverlayKind::Banner: break;
  }
  return "banner";
}

Value adsSection() {
  bool banner = false;
  Value overlay;
  AdShowCounts counts;
  int second = 0;
  if (AdNetwork* n = AdNetwork::current()) {
    counts = n->counts();
    for (auto& o : n->overlays()) {
      if (o.kind == AdOverlayKind::Banner) banner = true;
      else overlay = Value(overlayName(o.kind));
    }
  }
  if (VideoAdNetwork* v = VideoAdNetwork::current()) {
    second = v->shows();
    if (auto o = v->overlay()) overlay = Value(overlayName(o->kind));
  }
  return Value(Value::Object{{"banner", Value(banner)}, {"overlay", overlay},
                             {"interstitialShows", Value(counts.interstitialShows)},
                             {"rewardedShows", Value(counts.rewardedShows)}, {"secondShows", Value(second)}});
}

Value intentsSection(const DesktopAndroidHost& host) {
  Value::Array out;
  for (auto& i : host.intents()) {
    Value::Object extras;
    for (auto& [k, v] : i.extras) extras.emplace(k, Value(v));
    out.push_back(Value(Value::Object{{"action", Value(i.action)}, {"type", Value(i.type)},
                                      {"extras", Value(std::move(extras))},
                                      {"chooser", i.chooserTitle ? Value(*i.chooserTitle) : Value()}}));
  }
  return Value(std::move(out));
}

Value gallerySection(const DesktopAndroidHost& host) {
  Value::Array out;
  for (auto& g : host.gallery())
    out.push_back(Value(Value::Object{{"title", Value(g.title)}, {"description", Value(g.description)},
                                      {"file", Value(g.file.string())}, {"uri", Value(g.uri)}}));
  return Value(std::move(out));
}

// BitmapFactory on the desktop decodes for real; bytes that are no picture give no bitmap.
std::optional<DecodedBitmap> decodePicture(std::span<const uint8_t> bytes) {
  try {
    RgbaImage img = decodeImage(bytes, "a bitmap");
    DecodedBitmap b{img.width(), img.height(), std::vector<uint8_t>(bytes.begin(), bytes.end()),
                    std::vector<uint8_t>(img.data(), img.data() + img.byteSize())};
    return b;
  } catch (const Error&) {
    return std::nullopt;
  }
}

// What only the devices know about needing frames: the end of a sound that ends by itself (a
// screen may follow it; the mixing itself runs on the audio thread and draws nothing), the
// microphone while it records, an ad's countdown at its next whole second.
FrameDemand deviceDemand(AdOverlayView& ads) {
  FrameDemand d;
  d.add([] { return Mixer::shared().secondsUntilNextEnd(); });
  d.add([] { return Microphone::shared().isCapturing() ? FrameDemand::kNow : FrameDemand::kNever; });
  d.add([&ads] { return ads.secondsUntilChange(); });
  return d;
}

std::string readText(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw Error("cannot read " + file);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// What killed writes left behind, and shared files that other apps have long read.
void removeLeftoversAtStart() {
  try {
    DataFolder::removeLeftovers(DataFolder::path());
  } catch (const Error&) {
    return;  // no data folder: the store has said so, and the Android host's need of it stops the start
  }
  SharedFolder::prune();
}

}  // namespace

struct App::Impl {
  Options options;
  std::optional<std::string> languageBefore;  // the process's override, given back at the end
  double step = 1.0 / 60;
  std::unique_ptr<Scene> scene;
  std::unique_ptr<FrameLoop> loop;
  // Headless
  std::unique_ptr<HeadlessDisplay> headless;
  std::unique_ptr<OfflineAudio> offline;
  ScriptedMic* scriptedMic = nullptr;  // owned by the microphone
  // Window
  std::unique_ptr<SdlWindow> window;
  std::unique_ptr<SdlAudioOutput> speaker;
  std::unique_ptr<PermissionDialog> permissionDialog;
  std::unique_ptr<WindowLoop> windowLoop;
#ifdef __EMSCRIPTEN__
  std::unique_ptr<BrowserServices> browser;
#endif
  // Both
  std::unique_ptr<SdkClock> adClock;
  std::unique_ptr<AdNetwork> ads;
  std::unique_ptr<VideoAdNetwork> secondAds;
  std::unique_ptr<AdOverlayView> adView;
  std::unique_ptr<DesktopAndroidHost> android;

  Display& display() {
    if (headless) return *headless;
    return *window;
  }
};

App::App(const Options& o) : impl_(std::make_unique<Impl>()) {
  keepFewArenas();
  keepLargeBlocksApart();
  Impl& m = *impl_;
  m.options = o;
  m.step = 1.0 / o.fps;
  resetFrameworkServices();
  Application::reset();
  // A window run differs each time unless a seed is asked for; headless runs repeat exactly.
  Random::seed(o.seedGiven || o.headless ? o.seed : uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
  m.languageBefore = Language::currentOverride();
  if (!o.lang.empty()) Language::setOverride(o.lang);
  if (!o.dataDir.empty()) DataFolder::setOverride(std::filesystem::path(o.dataDir));
  if (!o.assetsDir.empty()) ResourceStore::setOverride(std::filesystem::path(o.assetsDir));
  // Pictures cached by an earlier run in this process may come from another store, whose files
  // may be gone by now: a picture whose pixels were let go could not be made again.
  Sprite::clearCache();
  KeyValueStore::setCurrent(KeyValueStore::openInDataFolder());
  removeLeftoversAtStart();
  for (auto& [k, v] : o.store) writeStoreFlag(k, v);

  m.adView = std::make_unique<AdOverlayView>();  // first: the permission dialog draws above it
  if (o.headless) {
    m.headless = std::make_unique<HeadlessDisplay>(HeadlessDisplay::Options{o.width, o.height, o.drawEveryFrame});
    m.offline = std::make_unique<OfflineAudio>(Mixer::shared());
    if (!o.recordAudio.empty()) m.offline->keepPlayed();
    auto mic = std::make_unique<ScriptedMic>();
    m.scriptedMic = mic.get();
    Microphone::shared().setSource(std::move(mic));
    setMicrophone(o.mic.rfind("tone:", 0) == 0 ? "tone" : o.mic == "silence" ? "silence" : "file",
                  o.mic.rfind("tone:", 0) == 0 ? o.mic.substr(5) : o.mic);
    Permission::setMode(permissionMode(o.permission));
    UrlOpener::setLauncher({});
  } else {
#ifdef __EMSCRIPTEN__
    // The page: the browser is the display, and its prompt asks for the microphone.
    m.window = std::make_unique<SdlWindow>();
    m.speaker = std::make_unique<SdlAudioOutput>(Mixer::shared());
    Microphone::shared().setSource(std::make_unique<BrowserCapture>());
    Permission::setMode(Permission::Mode::Window);
    m.browser = std::make_unique<BrowserServices>();
#else
    if (!hasDisplay()) throw Error("no display to open a window on (run with --headless, or see scripts/run)");
    SdlWindow::Options window;
    window.title = Language::isRussian() ? "Глиммербокс" : "Glimmerbox";
    if (o.sizeGiven) window.width = o.width, window.height = o.height;
    if (auto icon = ResourceStore::find("pictures/icon.png")) window.icon = icon->string();
    m.window = std::make_unique<SdlWindow>(window);
    m.speaker = std::make_unique<SdlAudioOutput>(Mixer::shared());
    Microphone::shared().setSource(std::make_unique<SdlCapture>());
    m.permissionDialog = std::make_unique<PermissionDialog>();
    Permission::setMode(Permission::Mode::Window);
    Permission::setPrompt(m.permissionDialog.get());
    UrlOpener::useSystemLauncher();
#endif
  }

  // Work off the main loop keeps to the virtual clock headless, like the ad networks below. A
  // desktop shows no share sheet.
  BackgroundWork::setVirtual(o.headless);
  Application::setShareSheet(false);

  // The ad networks: virtual time headless (deterministic), the wall clock in a window.
  SdkTiming timing = o.headless ? SdkTiming::Virtual : SdkTiming::WallClock;
  if (o.headless) m.adClock = std::make_unique<AppRealTimeClock>();
  else m.adClock = std::make_unique<SteadySdkClock>();
  AdFills fills = adFills(o.ads);
  m.ads = std::make_unique<AdNetwork>(AdSimulation{m.adClock.get(), timing, fills.primary});
  m.secondAds = std::make_unique<VideoAdNetwork>(AdSimulation{m.adClock.get(), timing, fills.second});

  AndroidHostConfig android;
  android.dataFolder = DataFolder::path();
  android.picturesFolder = picturesFolder();
  android.decoder = decodePicture;
  m.android = std::make_unique<DesktopAndroidHost>(std::move(android));
  setJavaBridge(m.android.get());
  DesktopAndroidHost* host = m.android.get();
  // A desktop has no share sheet: the shared picture opens in the image viewer (headless: the
  // address is only recorded) and its text goes to the clipboard (headless: to the log).
  host->setImageViewerHook([](const std::filesystem::path& picture) { UrlOpener::open(picture.string()); });
  host->setClipboardHook([&m](const std::string& text) {
    if (m.window) m.window->setClipboard(text);
    else Log::info("clipboard: " + text);
  });
  DumpSections::add("ads", adsSection);
  DumpSections::add("intents", [host] { return intentsSection(*host); });
  DumpSections::add("gallery", [host] { return gallerySection(*host); });

  // Decoding the pictures is most of a start-up: all of them at once, on several threads.
  Sprite::preload(ResourceStore::list("pictures"));
  m.scene = SceneLoader::loadFile(sceneFile(o));
  m.loop = std::make_unique<FrameLoop>(*m.scene);
  if (m.headless) {
    m.headless->attach(m.scene.get());
    m.loop->onDraw = [&m] { m.headless->frame(); };
    m.loop->timeHooks.push_back([&m] {
      Microphone::shared().feed(m.step);
      m.offline->advance(m.step);
      m.ads->advanceTo(Time::realTime());
      m.secondAds->advanceTo(Time::realTime());
    });
  } else {
    m.window->attach(m.scene.get());
    m.loop->onInput = [&m] { m.window->pollInput(); };
    m.loop->onDraw = [&m] { m.window->frame(); };
#ifdef __EMSCRIPTEN__
    m.browser->attach(m.android.get());
    m.loop->timeHooks.push_back([&m] { m.browser->afterFrame(); });
#endif
  }
}

App::~App() {
  Impl& m = *impl_;
  if (m.headless) m.headless->attach(nullptr);
  if (m.window) m.window->attach(nullptr);
  Permission::setPrompt(nullptr);
#ifdef __EMSCRIPTEN__
  m.browser.reset();
#endif
  m.loop.reset();
  m.scene.reset();
  setJavaBridge(nullptr);
  DumpSections::add("intents", [] { return Value(Value::Array{}); });
  DumpSections::add("gallery", [] { return Value(Value::Array{}); });
  Microphone::shared().stop();
  // The window goes before the sound device, whose closing waits for SDL to play out two
  // buffers (22 ms): quitting shows at once.
  m.windowLoop.reset();
  m.permissionDialog.reset();
  m.window.reset();
  resetFrameworkServices();
  // A later run in this process (the tests, the browser build's suite) speaks its own language.
  if (m.languageBefore) Language::setOverride(*m.languageBefore);
  else Language::clearOverride();
}

Scene& App::scene() { return *impl_->scene; }
FrameLoop& App::frameLoop() { return *impl_->loop; }
OfflineAudio* App::offlineAudio() { return impl_->offline.get(); }

bool App::ended() const {
  return Application::quitRequested() || (impl_->window && impl_->window->quitRequested());
}

int App::framesFor(double seconds) const { return int(std::lround(seconds / impl_->step)); }

void App::runFrames(int frames) {
  for (int i = 0; i < frames && !ended(); ++i) impl_->loop->frame(impl_->step);
}

int App::run() {
  Impl& m = *impl_;
  int code = 0;
  if (m.options.monkey > 0) {
    if (!m.options.script.empty()) throw Error("--monkey and --script cannot run together");
    MonkeyOptions monkey;
    monkey.events = m.options.monkey;
    monkey.seed = m.options.seed;
    monkey.trace = std::getenv("GB_MONKEY_TRACE") != nullptr;
    code = runMonkey(*this, monkey, stdout).exitCode;
  } else if (!m.options.script.empty()) {
    auto script = parseScript(readText(m.options.script), m.options.script);
    ScriptOutcome r = runScript(script, m.options.script, *this);
    if (r.exitCode != 0) std::fprintf(stderr, "%s\n", r.message.c_str());
    code = r.exitCode;
  } else if (m.headless) {
    runFrames(1);  // a headless start without a script shows that the scene runs, and ends
  } else {
    // Frames run while something moves; otherwise the loop waits for input or the next deadline.
    m.windowLoop = std::make_unique<WindowLoop>(*m.loop, *m.window, deviceDemand(*m.adView));
    runWindowLoop(*m.windowLoop, *m.window, [](void* app) { return static_cast<App*>(app)->ended(); }, this);
  }
  if (m.offline && !m.options.recordAudio.empty()) m.offline->writeWav(m.options.recordAudio);
  return code;
}

Vec2 App::pointInElement(Node& element, Vec2 fraction) {
  auto c = UiRect::screenCorners(element);  // lower-left, lower-right, upper-right, upper-left
  Vec2 bottom = c[0] + (c[1] - c[0]) * fraction.x;
  Vec2 top = c[3] + (c[2] - c[3]) * fraction.x;
  return bottom + (top - bottom) * fraction.y;
}

std::optional<std::string> App::tapProblem(Node& element, Vec2 point) {
  if (!element.activeInHierarchy()) return "it is hidden (inactive)";
  UiSystem::layout(*impl_->scene);
  for (ScreenOverlay* o : ScreenOverlay::all())
    if (o->overlayVisible() && o->overlayWouldTake(point))
      return std::string("something covers the whole screen (an ad: ad-close or ad-finish first)");
  Node* target = EventSystem::pressTargetAt(point);
  for (Node* n = target; n; n = n->parent())
    if (n == &element) return std::nullopt;
  // The element may itself hold the element that takes the press (a button's label).
  for (Node* n = &element; target && n; n = n->parent())
    if (n == target) return std::nullopt;
  if (!target) {
    Graphic* g = EventSystem::raycast(point);
    return g ? "the press would reach " + g->node().path() + ", which takes no presses"
             : std::string("nothing there takes the press");
  }
  return "the press would reach " + target->path();
}

void App::pointerDown(Vec2 p) { EventSystem::pointerDown(p); }
void App::pointerMove(Vec2 p) { EventSystem::pointerMove(p); }
void App::pointerUp(Vec2 p) { EventSystem::pointerUp(p); }
void App::pressBack() { BackKey::press(); }
void App::setLanguage(const std::string& code) { Language::setOverride(code); }

void App::setMicrophone(const std::string& kind, const std::string& arg) {
  ScriptedMic* mic = impl_->scriptedMic;
  if (!mic) throw Error("the microphone is scripted only in headless runs");
  if (kind == "silence") {
    mic->hearSilence();
  } else if (kind == "tone") {
    char* end = nullptr;
    float a = std::strtof(arg.c_str(), &end);
    if (arg.empty() || *end || !(a >= 0 && a <= 1)) throw Error("a tone's amplitude is a number from 0 to 1");
    mic->hearTone(a);
  } else {
    auto bytes = [&]() {
      std::error_code ec;
      // A folder opens as a stream and fails only on reading, with the library's words alone.
      if (!std::filesystem::is_regular_file(arg, ec)) throw Error("cannot read the microphone file " + arg + ": not a file");
      std::ifstream in(arg, std::ios::binary);
      if (!in) throw Error("cannot read the microphone file " + arg);
      return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    mic->hearClip(AudioClip::fromWav(std::filesystem::path(arg).stem().string(), bytes));
  }
}

void App::setPermission(bool granted) {
  Permission::setMode(granted ? Permission::Mode::Granted : Permission::Mode::Denied);
}

void App::setAds(const std::string& mode) {
  AdFills f = adFills(mode);
  impl_->ads->setFill(f.primary);
  impl_->secondAds->setFill(f.second);
}

void App::adClose() {
  if (!impl_->ads->closeNow() && !impl_->secondAds->closeNow()) throw Error("no ad on screen to close");
}

void App::adFinish() {
  if (!impl_->ads->finishNow() && !impl_->secondAds->finishNow()) throw Error("no ad on screen to finish");
}

void App::screenshot(const std::string& file) {
  if (!impl_->headless) throw Error("screenshots are taken in headless runs");
  std::filesystem::path p(file);
  if (p.is_relative() && !impl_->options.screenshots.empty()) p = std::filesystem::path(impl_->options.screenshots) / p;
  if (p.extension().empty()) p += ".png";
  std::filesystem::create_directories(p.parent_path().empty() ? "." : p.parent_path());
  impl_->headless->screenshot(p);
}

Value App::dump() {
  Value::Object o = DumpSections::collect();
  o["frame"] = Value(Time::frameCount());
  o["time"] = Value(Time::time());
  o["realTime"] = Value(Time::realTime());
  o["timeScale"] = Value(Time::timeScale());
  o["language"] = Value(Language::systemLanguage());
  o["ended"] = Value(ended());
  UiSystem::layout(*impl_->scene);  // the rectangles as of now, even where no frame laid them out
  o["nodes"] = dumpNodes(*impl_->scene);
  o["store"] = dumpStore();
  o["sounds"] = dumpSounds(*impl_->scene);
  auto toast = toastText();
  o["toast"] = toast ? Value(*toast) : Value();
  Value::Array log;
  for (auto& l : Log::lines()) log.push_back(Value(l));
  o["log"] = Value(std::move(log));
  Value::Array urls;
  for (auto& u : UrlOpener::openedUrls()) urls.push_back(Value(u));
  o["openedUrls"] = Value(std::move(urls));
  return Value(std::move(o));
}

std::optional<std::string> App::toastText() { return DumpSections::toastText(); }

std::optional<std::string> App::property(Node& node, const std::string& name) { return nodeProperty(node, name); }

bool App::isPlaying(const std::string& clip) {
  for (AudioSource* s : impl_->scene->findAll<AudioSource>())
    if (s->clip() && s->clip()->name() == clip && s->isPlaying()) return true;
  return false;
}

}  // namespace gb
