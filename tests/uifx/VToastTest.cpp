/*
 * Shows toasts through VToast::Show and inspects the node tree it leaves in VToast::staticObj: a
 * root with a canvas, one frame under it, and a panel and a label under the frame. Each Show
 * replaces the toast before it, so a test can call it repeatedly and read the latest one through
 * label(). Timing is driven by the fixture's frames() and seconds() rather than by waiting. The
 * language override, event system and text engine are reached through static calls, so whatever a
 * test changes there has to be undone before the next one runs.
 */
#include <gtest/gtest.h>

#include <string>

#include "helpers/SceneFixture.h"
#include "platform/backend/sdl/TtfTextEngine.h"
#include "platform/device/Clock.h"
#include "platform/device/Language.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "uifx/VToast.h"

namespace gb {
namespace {

class VToastTest : public test::SceneFixture {
 protected:
  // The override and the event system are static state that would leak into the next test, so both
  // are cleared here before the base fixture tears down.
  void TearDown() override {
    Language::clearOverride();
    EventSystem::reset();
    SceneFixture::TearDown();
  }
  // Child 0 of the root is the frame and its child 1 is the label. Nothing is checked for null, so
  // call this only while a toast is up.
  Text& label() const { return *VToast::staticObj->child(0)->child(1)->getComponent<Text>(); }
};

TEST_F(VToastTest, BuildsAnUntouchableStripNearTheBottom) {
  VToast::Show("Unable to determine the voice", "");
  Node& root = *VToast::staticObj;
  auto* canvas = root.getComponent<Canvas>();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->mode, CanvasMode::Overlay);
  EXPECT_EQ(canvas->sortingOrder, 1);
  ASSERT_EQ(root.childCount(), 1u);
  Node& frame = *root.child(0);
  ASSERT_EQ(frame.childCount(), 2u);

  // 60 % of the screen wide, 6 % high, its lower edge 15 % up, centred.
  Vec2 screen = UiSystem::screenSize();
  // Anchors scale with the screen: at 1000 by 2000 the strip would sit at x 200, y 300 and measure
  // 600 by 120. The left margin of 0.2 is what centres a width of 0.6.
  RectF strip = UiRect::screenRect(frame);
  EXPECT_NEAR(strip.x, 0.2f * screen.x, 0.5f);
  EXPECT_NEAR(strip.y, 0.15f * screen.y, 0.5f);
  EXPECT_NEAR(strip.width, 0.6f * screen.x, 0.5f);
  EXPECT_NEAR(strip.height, 0.06f * screen.y, 0.5f);
  RectF panel = UiRect::screenRect(*frame.child(0));
  // The insets are fixed units, not fractions: the panel starts 2 in and is 4 narrower, leaving 2
  // of the frame visible on either side.
  EXPECT_NEAR(panel.x - strip.x, 2, 0.01f);
  EXPECT_NEAR(panel.width, strip.width - 4, 0.01f);
  RectF text = UiRect::screenRect(*frame.child(1));
  EXPECT_NEAR(text.x - strip.x, 5, 0.01f);
  EXPECT_NEAR(text.height, strip.height - 4, 0.01f);

  auto* frameImage = frame.getComponent<Image>();
  auto* panelImage = frame.child(0)->getComponent<Image>();
  EXPECT_EQ(frameImage->color, (Color{0, 0, 0, 0.2f}));
  EXPECT_EQ(panelImage->color, (Color{0.3f, 0.3f, 0.3f, 1}));
  EXPECT_EQ(frameImage->sprite, nullptr);
  Text& t = label();
  EXPECT_EQ(t.text, "Unable to determine the voice");
  EXPECT_EQ(t.font, "Arial.ttf");
  EXPECT_TRUE(t.bestFit);
  EXPECT_EQ(t.minSize, 8);
  EXPECT_EQ(t.maxSize, 50);
  EXPECT_EQ(t.alignment, TextAnchor::MiddleCenter);
  EXPECT_EQ(t.color, (Color{1, 1, 1, 1}));
  // The casts give the braced list one element type; Image* and Text* together would not deduce.
  for (Graphic* g : {static_cast<Graphic*>(frameImage), static_cast<Graphic*>(panelImage), static_cast<Graphic*>(&t)})
    EXPECT_FALSE(g->raycastTarget);
}

TEST_F(VToastTest, TouchesReachTheControlBeneath) {
  Node* ui = scene->createNode("UI");
  ui->addComponent<Canvas>();
  Node* under = ui->addChild("Under");
  // Anchors at opposite corners with zero offsets stretch the button over its whole parent, so it
  // lies beneath the toast wherever that is placed.
  under->rect().anchorMin = {0, 0};
  under->rect().anchorMax = {1, 1};
  under->setOffsets({0, 0}, {0, 0});
  under->addComponent<Image>();
  auto* button = under->addComponent<Button>();
  int clicks = 0;
  auto sub = button->onClick().subscribe([&](Unit) { ++clicks; });

  VToast::Show("Unable to determine the voice", "");
  frames(1);
  Vec2 middle = UiRect::pivotOnScreen(*VToast::staticObj->child(0)) + Vec2{0, 30};
  EventSystem::pointerDown(middle);
  EventSystem::pointerUp(middle);
  EXPECT_EQ(clicks, 1);
}

TEST_F(VToastTest, NewToastReplacesTheOldAndEachLeavesAfterTwoRealSeconds) {
  Time::setTimeScale(0);  // a popup has frozen scaled time
  VToast::Show("first", "");
  // A Ref turns false once its node is destroyed, which lets the test look at the old toast after
  // it has been replaced; a raw pointer would dangle.
  Ref<Node> first = VToast::staticObj;
  seconds(1);
  VToast::Show("second", "");
  Ref<Node> second = VToast::staticObj;
  EXPECT_NE(first.get(), second.get());
  EXPECT_FALSE(first->activeSelf());  // off the screen at once
  frames(1);
  EXPECT_FALSE(first);
  EXPECT_EQ(label().text, "second");

  // The second toast is now about 1.9 s old and must survive; the next 0.15 s takes it past its 2
  // s. A removal left over from the first toast would have fired at 2 s on this timeline, while
  // the second was showing.
  seconds(1.9);  // 2.9 s after the first toast: the first removal was cancelled
  EXPECT_TRUE(second);
  EXPECT_EQ(VToast::staticObj, second);
  seconds(0.15);
  EXPECT_FALSE(second);
  EXPECT_FALSE(VToast::staticObj);
}

TEST_F(VToastTest, RussianTextOnlyOnARussianDeviceAndWhenGiven) {
  // Russian needs both a Russian language code, with or without a region suffix, and a non-empty
  // Russian text; failing either, the first argument is shown.
  struct Case {
    const char* language;
    const char* ru;
    const char* shown;
  } cases[] = {
      {"ru_RU.UTF-8", "Не удалось определить голос", "Не удалось определить голос"},
      {"ru", "", "Unable to determine the voice"},
      {"en_US.UTF-8", "Не удалось определить голос", "Unable to determine the voice"},
      {"de", "Не удалось определить голос", "Unable to determine the voice"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.language);
    Language::setOverride(c.language);
    VToast::Show("Unable to determine the voice", c.ru);
    EXPECT_EQ(label().text, c.shown);
  }
}

TEST_F(VToastTest, BestFitShrinksLongMessagesDownToEight) {
  TtfTextEngine engine;
  TextEngine::install(&engine);
  auto sizeFor = [&](const std::string& message) {
    VToast::Show(message, "");
    return label().resolvedSize();
  };
  // The sentence is 65 characters long, so the three messages below run to 4, 195 and 13000
  // characters: one that fits at the maximum size, one in between and one that hits the minimum.
  std::string sentence = "A message that goes on and on about the voice it could not hear. ";
  std::string many;
  for (int i = 0; i < 200; ++i) many += sentence;
  int shortSize = sizeFor("Oops");
  int longSize = sizeFor(sentence + sentence + sentence);
  int hugeSize = sizeFor(many);
  EXPECT_EQ(shortSize, 50);
  EXPECT_LT(longSize, shortSize);
  EXPECT_GT(longSize, 8);
  EXPECT_EQ(hugeSize, 8);
  // The engine lives on this stack frame, so it is uninstalled before it goes out of scope. The
  // checks above are EXPECTs, which do not return early, so a failed size still reaches this line.
  TextEngine::install(nullptr);
}

TEST_F(VToastTest, ShowWithoutASceneFailsClearly) {
  scene.reset();
  EXPECT_THROW(VToast::Show("Unable to determine the voice", ""), Error);
}

}  // namespace
}  // namespace gb
