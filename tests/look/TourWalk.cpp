/*
 * Drives a headless App through the script tour/tour.gbs and supplies what the look tests measure:
 * a callback at each screenshot step, the pixels of the screen, a node's pixel box and the
 * contrast of two colours. walkTour filters the script for the language, wraps the app in a
 * VisitingHost and gives both to runScript, which acts on the app through that host. drawScreen
 * and screenBox read Display::current(), so they belong inside a visit, while the walk's app is
 * alive.
 */
#include "look/TourWalk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "helpers/ScratchFolder.h"
#include "platform/backend/headless/HeadlessDisplay.h"
#include "platform/device/Log.h"
#include "platform/driver/Script.h"
#include "platform/driver/ScriptRunner.h"
#include "platform/runtime/Options.h"
#include "platform/ui/Display.h"

namespace gb::test {
namespace {

// Everything goes to the app but the screenshots, which become visits.
class VisitingHost : public DriverHost {
 public:
  // Both arguments are kept as references, so the app and the callback must outlive the host.
  VisitingHost(App& app, const std::function<void(App&, const std::string&)>& visit) : app_(app), visit_(visit) {}
  Scene& scene() override { return app_.scene(); }
  void runFrames(int frames) override { app_.runFrames(frames); }
  int framesFor(double seconds) const override { return app_.framesFor(seconds); }
  bool ended() const override { return app_.ended(); }
  Vec2 pointInElement(Node& e, Vec2 f) override { return app_.pointInElement(e, f); }
  std::optional<std::string> tapProblem(Node& e, Vec2 p) override { return app_.tapProblem(e, p); }
  void pointerDown(Vec2 p) override { app_.pointerDown(p); }
  void pointerMove(Vec2 p) override { app_.pointerMove(p); }
  void pointerUp(Vec2 p) override { app_.pointerUp(p); }
  void pressBack() override { app_.pressBack(); }
  void setLanguage(const std::string& c) override { app_.setLanguage(c); }
  void setMicrophone(const std::string& k, const std::string& a) override { app_.setMicrophone(k, a); }
  void setPermission(bool g) override { app_.setPermission(g); }
  void setAds(const std::string& f) override { app_.setAds(f); }
  void adClose() override { app_.adClose(); }
  void adFinish() override { app_.adFinish(); }
  // The script's file name reaches the visitor as the name of the step; TourLookTest searches it
  // for "opening".
  void screenshot(const std::string& file) override { visit_(app_, file); }
  Value dump() override { return app_.dump(); }
  std::optional<std::string> toastText() override { return app_.toastText(); }
  std::optional<std::string> property(Node& n, const std::string& p) override { return app_.property(n, p); }
  bool isPlaying(const std::string& c) override { return app_.isPlaying(c); }

 private:
  App& app_;
  const std::function<void(App&, const std::string&)>& visit_;
};

// Only the first three words of a line decide whether it stays. For any language but "en", lines
// starting with expect-toast, and expect lines whose third word is text, are dropped; a line with
// fewer words leaves the rest empty and is kept.
std::string tourText(const std::string& lang) {
  std::ifstream in(std::string(GB_SOURCE_DIR) + "/tour/tour.gbs");
  std::string out, line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string first, second, third;
    words >> first >> second >> third;
    bool english = first == "expect-toast" || (first == "expect" && third == "text");
    if (lang == "en" || !english) out += line + "\n";
  }
  return out;
}

// Turns an sRGB byte into linear light from 0 to 1. Values up to 10 (10 / 255 = 0.039) take the
// straight segment near black, 11 and above the power curve.
double channel(uint8_t v) {
  double c = v / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

void walkTour(const std::string& lang, int width, int height,
              const std::function<void(App&, const std::string&)>& visit) {
  // Declared before the app, so it is destroyed after it and the data directory lasts as long as
  // the app does.
  ScratchFolder folder;
  auto [options, bad] = Options::parse({"--headless", "--lang", lang, "--size",
                                        std::to_string(width) + "x" + std::to_string(height), "--data-dir",
                                        (folder / "data").string(), "--assets", std::string(GB_BINARY_DIR) + "/data"});
  // A fatal assertion leaves only this function; the calling test goes on with no step visited.
  ASSERT_FALSE(bad) << *bad;
  Log::setEcho(false);
  App app(options);
  VisitingHost host(app, visit);
  ScriptOutcome r = runScript(parseScript(tourText(lang), "tour.gbs"), "tour.gbs", host);
  EXPECT_EQ(r.exitCode, 0) << r.message;
}

RgbaImage drawScreen() {
  auto* headless = dynamic_cast<HeadlessDisplay*>(Display::current());
  if (!headless) throw Error("the tour walks headless");
  // Draws first, so that changes made since the last frame are in the pixels: measureLabels
  // recolours texts between calls without running a frame.
  headless->drawNow();
  return headless->readPixels({0, 0, headless->size().x, headless->size().y});
}

RectF screenBox(const Node& n) {
  Affine2 m = n.localToWorld();
  Vec2 ll = n.rectLowerLeft(), s = n.rectSize();
  // All four corners are transformed, since a rotated node can have any of them outermost. The
  // start values are inverted so that the first corner replaces them.
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (Vec2 c : {ll, ll + Vec2{s.x, 0}, ll + s, ll + Vec2{0, s.y}}) {
    Vec2 p = m.apply(c);
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  Vec2 screen = Display::current()->size();
  // Rounds outwards, so partly covered pixels count. A node wholly off screen ends with its edges
  // crossed (1100 to 1080 on a 1080 wide screen), which the last line turns into a width of 0.
  x0 = std::max(0.0f, std::floor(x0)), y0 = std::max(0.0f, std::floor(y0));
  x1 = std::min(screen.x, std::ceil(x1)), y1 = std::min(screen.y, std::ceil(y1));
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

double luminance(Rgba8 c) { return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b); }

// The order of the colours does not matter. The 0.05 keeps the divisor above zero: white on black
// gives 1.05 / 0.05 = 21, equal colours give 1.
double contrast(Rgba8 a, Rgba8 b) {
  double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace gb::test
