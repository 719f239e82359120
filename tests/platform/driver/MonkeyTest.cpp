// The monkey's invariants on a bare interface: a full-screen button on the home screen does one
// thing wrong per case, and the monkey has to name it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>

#include "helpers/QuietDriverHost.h"
#include "platform/device/Application.h"
#include "platform/device/BackKey.h"
#include "platform/device/Clock.h"
#include "platform/driver/Monkey.h"
#include "platform/driver/StateDump.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Panel.h"
#include "platform/ui/UiFixture.h"
#include "platform/ui/UiRect.h"

namespace gb {

class MonkeyScreens : public Component {
  GB_COMPONENT(MonkeyScreens)
 public:
  // The selectors "@MonkeyScreens.home" and "@MonkeyScreens.other" reach the two screens through
  // these references.
  Ref<Panel> home, other;
};
GB_REGISTER_COMPONENT(MonkeyScreens, Component) { t.field("home", &MonkeyScreens::home).field("other", &MonkeyScreens::other); }

// Stands for a popup: while one is active the time scale may be changed.
class MonkeyModal : public Component {
  GB_COMPONENT(MonkeyModal)
};
GB_REGISTER_COMPONENT(MonkeyModal, Component) {}

namespace {

// The driver host over the test's scene: pointer events go to the real event system.
class UiHost : public test::QuietDriverHost {
 public:
  UiHost(Scene& scene, FrameLoop& loop) : QuietDriverHost(scene), loop_(loop) {}
  void runFrames(int n) override {
    // Asks before each frame, so a quit requested during one frame keeps the remaining ones from
    // running.
    for (int i = 0; i < n && !ended(); ++i) loop_.frame(1.0 / 60);
  }
  int framesFor(double s) const override { return int(std::lround(s * 60)); }
  bool ended() const override { return Application::quitRequested(); }
  Vec2 pointInElement(Node& e, Vec2 f) override {
    // f.x runs along two opposite edges and f.y between the two points found there, so {0.5, 0.5}
    // is the centre even when the element is rotated.
    auto c = UiRect::screenCorners(e);
    return lerp(lerp(c[0], c[1], f.x), lerp(c[3], c[2], f.x), f.y);
  }
  std::optional<std::string> tapProblem(Node& e, Vec2 p) override {
    // Layout comes first so that the hit test sees changes made since the last frame. Anything
    // other than the element itself under the point counts as covering it.
    UiSystem::layout(scene_);
    if (EventSystem::pressTargetAt(p) == &e) return std::nullopt;
    return std::string("covered");
  }
  void pointerDown(Vec2 p) override { EventSystem::pointerDown(p); }
  void pointerMove(Vec2 p) override { EventSystem::pointerMove(p); }
  void pointerUp(Vec2 p) override { EventSystem::pointerUp(p); }
  void pressBack() override {
    ++backs;
    BackKey::press();
  }
  int backs = 0;

 private:
  FrameLoop& loop_;
};

class MonkeyTest : public test::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    Application::reset();
    Node* root = canvas();
    home = test::UiFixture::box(root, "Home", {0, 0}, {1080, 1920})->addComponent<Panel>();
    other = test::UiFixture::box(root, "Other", {0, 0}, {1080, 1920})->addComponent<Panel>();
    // Exactly one screen may be shown at rest, so the second starts both inactive and transparent.
    other->node().setActive(false);
    other->alpha = 0;
    // The button fills the canvas, so a press anywhere reaches it while Home is on top.
    Image* face = image(&home->node(), "Button", {0, 0}, {1080, 1920});
    button = face->node().addComponent<Button>();
    popup = scene->createNode("Popup");
    popup->addComponent<MonkeyModal>();
    popup->setActive(false);
    auto* screens = scene->createNode("Screens")->addComponent<MonkeyScreens>();
    screens->home = home;
    screens->other = other;
    options.screens = {"@MonkeyScreens.home", "@MonkeyScreens.other"};
    options.holdTarget = "@MonkeyScreens.home";
    options.modalTypes = {"MonkeyModal"};
    // Small enough for the leak case, which adds one node per click: the sound run sees more than
    // 50 clicks in its 400 events.
    options.nodeSlack = 20;
    host = std::make_unique<UiHost>(*scene, *loop);
  }
  void TearDown() override {
    // The subscriptions and the host refer to objects of the scene and loop, so they go before the
    // base fixture's TearDown.
    subs.clear();
    host.reset();
    Application::reset();
    UiFixture::TearDown();
  }
  void onClick(std::function<void()> fault) {
    subs.add(button->onClick().subscribe([fault](const Unit&) { fault(); }));
  }
  MonkeyOutcome run(long events) {
    options.events = events;
    char* text = nullptr;
    size_t size = 0;
    // The stream sets text and size only on a flush or close, so the report is copied after
    // fclose. The buffer comes from malloc and is freed here.
    std::FILE* out = open_memstream(&text, &size);
    MonkeyOutcome r = runMonkey(*host, options, out);
    std::fclose(out);
    report = text;
    std::free(text);
    return r;
  }

  Panel* home;
  Panel* other;
  Button* button;
  Node* popup;
  std::unique_ptr<UiHost> host;
  MonkeyOptions options;
  SubscriptionBag subs;
  std::string report;
};

TEST_F(MonkeyTest, SoundAppKeepsEveryInvariant) {
  int clicks = 0;
  onClick([&] { ++clicks; });
  MonkeyOutcome r = run(400);
  // The report is streamed into the failure message, since it tells which events led there.
  EXPECT_EQ(r.exitCode, 0) << report;
  EXPECT_EQ(r.eventsRun, 400);
  EXPECT_GT(clicks, 50);
  EXPECT_NE(report.find("every invariant held"), std::string::npos) << report;
}

TEST_F(MonkeyTest, NamesTheBrokenInvariant) {
  struct Case {
    const char* name;
    std::function<void(Scene&, Panel& other)> fault;
    const char* message;
  };
  const Case cases[] = {
      {"leak", [](Scene& s, Panel&) { s.createNode("Leaked"); }, "scene nodes, more than the"},
      {"time", [](Scene&, Panel&) { Time::setTimeScale(0.5f); }, "the time scale is 0.5 with no popup or ad open"},
      {"two screens",
       [](Scene&, Panel& other) {
         other.node().setActive(true);
         other.alpha = 1;
       },
       "2 screens shown at rest"},
      {"stuck fade",
       [](Scene&, Panel& other) {
         other.node().setActive(true);
         other.alpha = 0.5f;
       },
       "the screens did not settle within 3 s"},
      {"quit", [](Scene&, Panel&) { Application::requestQuit(); }, "the app ended itself"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The faults outlive a run: a leaked node, a changed time scale, a requested quit. Each case
    // therefore gets a new scene, and TearDown comes first because the framework has already
    // called SetUp once.
    TearDown();
    SetUp();
    onClick([this, &c] { c.fault(*scene, *other); });
    MonkeyOutcome r = run(400);
    EXPECT_EQ(r.exitCode, 1) << report;
    EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
    // The run stops at the event that broke the invariant, so the replay line has to name that
    // count and not the 400 asked for.
    EXPECT_NE(report.find("replay: --monkey " + std::to_string(r.eventsRun) + " --seed 1"), std::string::npos) << report;
  }
}

TEST_F(MonkeyTest, TimeMayStandStillWhileAPopupIsUp) {
  // The time scale is changed as in the "time" case above, but with an active MonkeyModal, one of
  // the modalTypes, so it must pass.
  onClick([this] {
    popup->setActive(true);
    Time::setTimeScale(0);
  });
  EXPECT_EQ(run(200).exitCode, 0) << report;
}

// A second press while the first one's fade runs breaks the screens: only quick fingers get
// there, since a single event is followed by settling.
TEST_F(MonkeyTest, BurstsFindWhatOnlyAPressDuringAFadeBreaks) {
  onClick([this] {
    // The first press finds alpha 1, lowers it to 0.5 and has it restored after 0.3 s, about 18
    // frames. A second press within that time finds alpha below 1 and hides home for good, which
    // leaves no screen shown.
    if (home->alpha < 1) {
      home->node().setActive(false);
      return;
    }
    home->alpha = 0.5f;
    Tweens::delayedCall(0.3f, [this] { home->alpha = 1; });
  });
  // More events than in the other tests, because the fault needs a burst with two presses inside
  // the 0.3 s.
  MonkeyOutcome r = run(2000);
  EXPECT_EQ(r.exitCode, 1) << report;
  EXPECT_NE(r.message.find("burst of"), std::string::npos) << r.message;
  EXPECT_NE(r.message.find("0 screens shown at rest"), std::string::npos) << r.message;
}

// Back on home ends the app, so the monkey keeps it for the other screens.
TEST_F(MonkeyTest, PressesBackOnlyAwayFromHome) {
  // No click handler is attached, so home stays up for the whole run and back must never be
  // pressed.
  EXPECT_EQ(run(500).exitCode, 0) << report;
  EXPECT_EQ(host->backs, 0);

  TearDown();
  SetUp();
  // Swaps the screens before the run. The screen named by holdTarget is now hidden, which frees
  // the monkey to press back.
  home->node().setActive(false);
  other->node().setActive(true);
  other->alpha = 1;
  EXPECT_EQ(run(500).exitCode, 0) << report;
  EXPECT_GT(host->backs, 5);
}

}  // namespace
}  // namespace gb
