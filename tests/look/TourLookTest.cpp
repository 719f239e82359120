#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "look/TourWalk.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Display.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace gb {
namespace {

using test::contrast;

constexpr double kTextContrast = 4.5;  // WCAG AA for text
constexpr double kIconContrast = 3.0;  // WCAG AA for the graphics of controls
constexpr int kSmallestText = 32;      // units of the 1080 × 1920 interface

// The contrast that all but the worst 1 % of the measured pixels reach: one stray pixel of a
// background picture does not make a label unreadable.
double lowPercentile(std::vector<double>& v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 100];
}

std::string fixed(double v) {
  std::ostringstream s;
  s.precision(2);
  s << std::fixed << v;
  return s.str();
}

float canvasScale(Scene& scene) {
  for (Canvas* c : scene.findAll<Canvas>())
    if (c->isRoot() && c->mode == CanvasMode::ScaleWithScreen) return c->scaleFactor();
  return 1;
}

struct Label {
  Text* text;
  double contrast;  // the low percentile over the glyphs' fully covered pixels
  int units;        // the size drawn, in interface units
  bool atRest;      // drawn at its own scale, not halfway through an animation
};

// The labels drawn fully on screen now (not fading, not under a dimming popup, not covered),
// measured. Four frames tell glyphs from background: as drawn, without any text, and with every
// text in opaque white and in opaque black, whose difference is each pixel's glyph coverage.
std::vector<Label> measureLabels(Scene& scene) {
  std::vector<Text*> texts;
  for (Text* t : scene.findAll<Text>())
    if (t->node().activeInHierarchy() && t->enabled() && !t->text.empty() && Panel::alphaAt(t->node()) > 0)
      texts.push_back(t);
  std::vector<Color> colors;
  for (Text* t : texts) colors.push_back(t->color);
  auto paint = [&](auto color) {
    for (size_t i = 0; i < texts.size(); ++i) texts[i]->setColor(color(colors[i]));
    return test::drawScreen();
  };
  RgbaImage shown = test::drawScreen();
  RgbaImage bare = paint([](Color c) { return Color{c.r, c.g, c.b, 0}; });
  RgbaImage white = paint([](Color) { return Color{1, 1, 1, 1}; });
  RgbaImage black = paint([](Color) { return Color{0, 0, 0, 1}; });
  paint([](Color c) { return c; });

  float unit = canvasScale(scene);
  std::vector<Label> out;
  for (Text* t : texts) {
    RectF box = test::screenBox(t->node());
    std::vector<double> ratios;
    for (int y = int(box.y); y < int(box.top()); ++y)
      for (int x = int(box.x); x < int(box.right()); ++x) {
        Rgba8 w = white.pixelBottomLeft(x, y), k = black.pixelBottomLeft(x, y);
        int coverage = (w.r - k.r) + (w.g - k.g) + (w.b - k.b);
        if (coverage >= 3 * 245) ratios.push_back(contrast(shown.pixelBottomLeft(x, y), bare.pixelBottomLeft(x, y)));
      }
    if (ratios.size() < 20) continue;  // hidden under something drawn above it
    float scale = t->node().worldScale().y / unit;
    out.push_back({t, lowPercentile(ratios), int(std::lround(t->resolvedSize() * scale)), scale > 0.99f});
  }
  return out;
}

// Whether something else takes the touches at the node's centre: the raycast finds the topmost
// target, so that is something drawn over it (a popup's dimming, a lock over its content).
bool covered(const Node& n) {
  RectF b = test::screenBox(n);
  Graphic* top = EventSystem::raycast({b.x + b.width / 2, b.y + b.height / 2});
  if (!top) return false;
  for (const Node* p = &n; p; p = p->parent())
    if (p == &top->node()) return false;
  for (const Node* p = &top->node(); p; p = p->parent())
    if (p == &n) return false;
  return true;
}

// The controls' pictures at rest must stand out from what is drawn behind them along three
// quarters of their outline (a soft shadow below a picture is part of it but need not stand out). The picture is drawn and left out in turn; its outline is where the two
// frames start to differ.
std::vector<std::pair<Image*, double>> measureIcons(Scene& scene) {
  std::vector<std::pair<Image*, double>> out;
  for (Image* img : scene.findAll<Image>()) {
    const Node& n = img->node();
    if (!img->sprite || !n.activeInHierarchy() || !img->enabled() || img->color.a < 1) continue;
    if (Panel::alphaAt(n) < 1 || n.worldScale().y / canvasScale(scene) < 0.99f) continue;
    bool control = false;
    for (const Node* p = &n; p && !control; p = p->parent()) control = p->getComponent<Selectable>() != nullptr;
    if (!control || covered(n)) continue;
    RectF box = test::screenBox(n);
    if (box.width < 8 || box.height < 8) continue;
    RgbaImage shown = test::drawScreen();
    Color c = img->color;
    img->setColor({c.r, c.g, c.b, 0});
    RgbaImage bare = test::drawScreen();
    img->setColor(c);
    int w = int(box.width), h = int(box.height);
    std::vector<uint8_t> inside(size_t(w * h));
    auto differs = [](Rgba8 a, Rgba8 b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 40; };
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        inside[size_t(y * w + x)] = differs(shown.pixelBottomLeft(int(box.x) + x, int(box.y) + y),
                                            bare.pixelBottomLeft(int(box.x) + x, int(box.y) + y));
    // What the picture leaves unchanged inside its outline (a hole, a child drawn on both frames)
    // is still the picture: outside is only what the box's edges reach.
    std::vector<uint8_t> outside(inside.size());
    std::vector<int> todo;
    auto reach = [&](int x, int y) {
      size_t i = size_t(y * w + x);
      if (!inside[i] && !outside[i]) outside[i] = 1, todo.push_back(int(i));
    };
    for (int x = 0; x < w; ++x) reach(x, 0), reach(x, h - 1);
    for (int y = 0; y < h; ++y) reach(0, y), reach(w - 1, y);
    while (!todo.empty()) {
      int i = todo.back(), x = i % w, y = i / w;
      todo.pop_back();
      if (x > 0) reach(x - 1, y);
      if (x + 1 < w) reach(x + 1, y);
      if (y > 0) reach(x, y - 1);
      if (y + 1 < h) reach(x, y + 1);
    }
    for (size_t i = 0; i < inside.size(); ++i) inside[i] = !outside[i];
    // Each row and column enters the picture at its outline; within the first eighth of the
    // picture from there (12 pixels at least) some colour must stand out: a dark rim on a light
    // face, a light ring on a dark one.
    const int kDepth = std::max(12, std::min(w, h) / 8);
    std::vector<double> edges;
    auto scan = [&](int x, int y, int dx, int dy, int steps) {
      for (int i = 0; i < steps; ++i, x += dx, y += dy) {
        if (!inside[size_t(y * w + x)]) continue;
        double best = 1;
        for (int k = 0; k < kDepth && i + k < steps && inside[size_t((y + k * dy) * w + x + k * dx)]; ++k)
          best = std::max(best, contrast(shown.pixelBottomLeft(int(box.x) + x + k * dx, int(box.y) + y + k * dy),
                                         bare.pixelBottomLeft(int(box.x) + x + k * dx, int(box.y) + y + k * dy)));
        edges.push_back(best);
        return;
      }
    };
    for (int y = 0; y < h; ++y) scan(0, y, 1, 0, w), scan(w - 1, y, -1, 0, w);
    for (int x = 0; x < w; ++x) scan(x, 0, 0, 1, h), scan(x, h - 1, 0, -1, h);
    if (edges.size() < 20) continue;
    std::sort(edges.begin(), edges.end());
    out.emplace_back(img, edges[edges.size() / 4]);
  }
  return out;
}

struct Screen {
  const char* lang;
  int width, height;
};

std::string screenName(const ::testing::TestParamInfo<Screen>& p) {
  return std::string(p.param.lang) + "_" + std::to_string(p.param.width) + "x" + std::to_string(p.param.height);
}

class TourLookTest : public ::testing::TestWithParam<Screen> {};

// Every screen of the tour, measured as drawn: each label reads at 4.5 : 1 or more and is at least
// 32 units tall, the buttons of one row (same parent, same size) label in one size, the pictures
// of the controls stand out at 3 : 1, and the controls stay in the interface's column.
TEST_P(TourLookTest, EveryScreenIsReadable) {
  double worstText = 21, worstIcon = 21;
  int smallest = 1000, labels = 0, icons = 0;
  test::walkTour(GetParam().lang, GetParam().width, GetParam().height, [&](App& app, const std::string& step) {
    Scene& scene = app.scene();
    std::map<std::pair<const Node*, std::pair<int, int>>, std::vector<const Label*>> rows;
    std::vector<Label> measured = measureLabels(scene);
    for (const Label& l : measured) {
      ++labels;
      const std::string what = step + ": " + l.text->node().path() + " \"" + l.text->text + "\"";
      worstText = std::min(worstText, l.contrast);
      EXPECT_GE(l.contrast, kTextContrast) << what << " contrasts " << fixed(l.contrast) << " : 1";
      if (!l.atRest) continue;
      smallest = std::min(smallest, l.units);
      EXPECT_GE(l.units, kSmallestText) << what << " is drawn at " << l.units << " units";
      for (const Node* p = &l.text->node(); p; p = p->parent())
        if (p->getComponent<Selectable>() && p->parent()) {
          Vec2 s = p->rectSize();
          rows[{p->parent(), {int(s.x), int(s.y)}}].push_back(&l);
          break;
        }
    }
    for (auto& [row, members] : rows)
      for (const Label* l : members)
        EXPECT_EQ(l->units, members.front()->units)
            << step << ": " << l->text->node().path() << " and " << members.front()->text->node().path()
            << " sit in one row of buttons at different sizes";
    // A landscape window lays the interface out in the 9 : 16 column at its centre: no control is
    // left at a corner of the window.
    Vec2 screen = Display::current()->size();
    float columnWidth = std::min(screen.x, screen.y * 9 / 16), left = (screen.x - columnWidth) / 2;
    for (Selectable* s : scene.findAll<Selectable>()) {
      if (!s->node().activeInHierarchy() || Panel::alphaAt(s->node()) < 1) continue;
      RectF b = test::screenBox(s->node());
      EXPECT_TRUE(b.x >= left - 1 && b.right() <= left + columnWidth + 1)
          << step << ": " << s->node().path() << " lies at " << b.x << " to " << b.right() << ", outside the column "
          << left << " to " << left + columnWidth;
    }
    // An opening's burst of light passes over the pictures it opens, for a moment, on purpose.
    if (step.find("opening") != std::string::npos) return;
    for (auto& [img, ratio] : measureIcons(scene)) {
      ++icons;
      worstIcon = std::min(worstIcon, ratio);
      EXPECT_GE(ratio, kIconContrast) << step << ": " << img->node().path() << " stands out at " << fixed(ratio)
                                      << " : 1";
    }
  });
  EXPECT_GT(labels, 100);
  EXPECT_GT(icons, 50);
  std::cout << "measured " << labels << " labels and " << icons << " pictures of controls: text contrast at least "
            << fixed(worstText) << " : 1, pictures " << fixed(worstIcon) << " : 1, smallest text " << smallest
            << " units\n";
}

INSTANTIATE_TEST_SUITE_P(Tour, TourLookTest,
                         ::testing::Values(Screen{"en", 1080, 1920}, Screen{"ru", 1080, 1920}, Screen{"en", 1920, 1080},
                                           Screen{"ru", 1920, 1080}),
                         screenName);

}  // namespace
}  // namespace gb
