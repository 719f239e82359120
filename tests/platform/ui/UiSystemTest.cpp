/*
 * Builds draw lists from a small scene with UiSystem::build and checks what lands in them. Two
 * tests put an overlay over the scene and count vertices and commands, or look where the picture
 * stands once the overlay is gone. The last runs a table of scene changes and compares each
 * rebuilt list with one made from nothing. Builds keep state between calls, so the order of
 * builds, changes and overlay scopes is part of each test.
 */
#include "platform/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/tween/Tween.h"
#include "platform/ui/Display.h"
#include "platform/ui/FakeTextEngine.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Polyline.h"
#include "platform/ui/ScreenOverlay.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFixture.h"

namespace gb::test {
namespace {

// A full-screen ad as an SDK paints it: one opaque fill of the whole screen.
class Cover : public ScreenOverlay {
 public:
  // When false, the overlay still paints the whole screen and takes the pointer, but no longer
  // reports that it hides what lies beneath.
  bool covers = true;
  bool overlayVisible() const override { return true; }
  void drawOverlay(DrawList& list, Vec2 screen) override { list.addRect({0, 0, screen.x, screen.y}, {0, 0, 0, 255}); }
  bool overlayPointer(PointerPhase, Vec2) override { return true; }
  bool overlayCoversScreen() const override { return covers; }
};

class UiSystemTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    picture = image(canvas(), "Picture", {0, 0}, {100, 100});
  }
  Image* picture = nullptr;
  DrawList list;
};

TEST_F(UiSystemTest, UnderAnOverlayThatCoversTheScreenOnlyTheOverlaysAreBuilt) {
  struct Case {
    const char* name;
    bool covers, captureWaits;
    size_t vertices, appCommands;
  };
  // The picture and the overlay's rectangle are four vertices each. Built together they give 4 + 4
  // = 8 and one app command; under a cover with no capture waiting, only the overlay's 4 remain
  // and no app command.
  for (Case c : {Case{"a banner-like overlay", false, false, 8, 1}, Case{"covered", true, false, 4, 0},
                 Case{"covered, a capture waits for the app's layers", true, true, 8, 1}}) {
    SCOPED_TRACE(c.name);
    // Nothing hands the overlay to build: it counts while it is alive, so each case makes its own
    // and drops it when the loop body ends.
    Cover cover;
    cover.covers = c.covers;
    if (c.captureWaits) Display::holdAppLayers();
    UiSystem::build(*scene, list);
    if (c.captureWaits) Display::releaseAppLayers();
    EXPECT_EQ(list.vertices().size(), c.vertices);
    EXPECT_EQ(list.appLayersEnd(), c.appCommands);
  }
}

TEST_F(UiSystemTest, WhatChangedUnderTheCoverIsLaidOutInTheFirstFrameAfterIt) {
  {
    Cover cover;
    UiSystem::build(*scene, list);
    picture->node().rect().anchoredPosition = {200, 0};
    UiSystem::build(*scene, list);
  }
  UiSystem::build(*scene, list);
  ASSERT_EQ(list.vertices().size(), 4u);
  // 540 is the picture's centre at anchored x 0, so its left edge moves from 490 to 540 + 200 - 50
  // = 690. A layout kept from before the cover would still give 490.
  EXPECT_FLOAT_EQ(list.vertices()[0].position.x, 540 + 200 - 50);
}

// A frame in which nothing changed takes the last frame's list; every kind of change to what
// the screen shows must make it again. Each case changes one thing after the list has settled,
// and the next build must equal a build made from nothing.
TEST_F(UiSystemTest, EveryKindOfChangeShowsInTheNextFrameAfterAStillOne) {
  FakeTextEngine text;
  Node* root = &picture->node().parent()->getComponent<Canvas>()->node();
  Node* box2 = box(root, "Second", {0, 300}, {80, 80});
  Image* second = box2->addComponent<Image>();
  Text* label = box(root, "Label", {0, -300}, {400, 100})->addComponent<Text>();
  label->setText("still");
  Polyline* line = box(root, "Line", {0, 0}, {10, 10})->addComponent<Polyline>();
  line->setPositionCount(2);
  line->setPosition(1, {50, 50, 0});
  Panel* panel = root->addComponent<Panel>();
  Node& p = picture->node();
  struct Case {
    const char* name;
    std::function<void()> change;
  };
  // The cases share one scene and leave their changes in it, so order matters: New is attached
  // before it is destroyed, and second is filled, disabled and enabled before its own destruction.
  const Case cases[] = {
      {"node hidden", [&] { box2->setActive(false); }},
      {"node shown", [&] { box2->setActive(true); }},
      {"local position", [&] { p.setLocalPosition({10, 20, 0}); }},
      {"world position", [&] { p.setWorldPosition({300, 400, 0}); }},
      {"scale", [&] { p.setLocalScale({2, 2, 1}); }},
      {"rotation", [&] { p.setLocalEuler({0, 0, 30}); }},
      {"anchored position", [&] { p.setAnchoredPosition({-40, 0}); }},
      {"size", [&] { p.setSizeDelta({150, 60}); }},
      {"offsets", [&] { p.setOffsets({-10, -10}, {10, 30}); }},
      {"rectangle written in place", [&] { p.rect().pivot = {0, 0}; }},
      {"colour", [&] { picture->setColor({1, 0, 0, 1}); }},
      {"tint", [&] { picture->setTint({0.5f, 0.5f, 0.5f, 1}); }},
      {"fill", [&] { second->imageType = ImageType::Filled, second->setFillAmount(0.3f); }},
      {"text", [&] { label->setText("moved on"); }},
      {"panel alpha", [&] { panel->setAlpha(0.5f); }},
      {"component disabled", [&] { second->setEnabled(false); }},
      {"component enabled", [&] { second->setEnabled(true); }},
      {"component attached", [&] { box(root, "New", {100, 100}, {20, 20})->addComponent<Image>(); }},
      {"sibling order", [&] { p.setAsLastSibling(); }},
      {"component destroyed", [&] { second->destroySelf(), scene->sweepDestroyed(); }},
      {"node destroyed", [&] { scene->destroy(scene->find("/Canvas/New")), scene->sweepDestroyed(); }},
      {"parent", [&] { scene->find("/Canvas/Label")->setParent(&p, false); }},
      {"line point", [&] { line->setPosition(0, {-50, 0, 0}); }},
      {"screen size", [&] { setScreen(720, 1280); }},
      {"tween", [&] {
         // Writes the colour field itself, with no setter call to announce the change.
         Tweens::to<float>(0, 1, 1, [&](const float& a) { picture->color.a = a; });
         Tweens::step(0.5, 0.5);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UiSystem::build(*scene, list);
    UiSystem::build(*scene, list);  // settled: the next still frame takes this list
    DrawList before = list;
    c.change();
    UiSystem::build(*scene, list);
    DrawList fresh;
    // Without this the second list could also be taken from the last frame, and the comparison
    // would prove nothing.
    UiSystem::forgetLastFrame();
    UiSystem::build(*scene, fresh);
    // Guards the table: a change that draws nothing new would let a stale list pass the next
    // check.
    EXPECT_FALSE(fresh.sameAs(before)) << "the case changes nothing drawn";
    EXPECT_TRUE(list.sameAs(fresh));
  }
}

}  // namespace
}  // namespace gb::test
