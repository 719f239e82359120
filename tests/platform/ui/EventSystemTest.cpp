#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/device/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/HitTestFilter.h"
#include "platform/ui/Panel.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/ScreenOverlay.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/UiFixture.h"

namespace gb {

// A hit-test filter whose answer the test decides.
class ScriptedFilter : public Component, public HitTestFilter {
  GB_COMPONENT(ScriptedFilter)
 public:
  std::function<bool(Vec2)> answer;
  bool isRaycastLocationValid(Vec2 p) override { return answer(p); }
};
GB_REGISTER_COMPONENT(ScriptedFilter, Component) {}

namespace {

class EventSystemTest : public test::UiFixture {
 protected:
  // Screen 1080 × 1920 at scale 1: the canvas centre is (540, 960).
  void SetUp() override {
    UiFixture::SetUp();
    root = canvas();
    below = image(root, "below", {0, 0}, {400, 400});     // x 340..740
    above = image(root, "above", {200, 0}, {400, 400});   // x 540..940
  }
  Node* hit(Vec2 p) {
    Graphic* g = EventSystem::raycast(p);
    return g ? &g->node() : nullptr;
  }
  void tap(Vec2 p) {
    EventSystem::pointerDown(p);
    EventSystem::pointerUp(p);
  }
  Node* root;
  Image* below;
  Image* above;
};

TEST_F(EventSystemTest, TopmostTouchTargetWins) {
  EXPECT_EQ(hit({600, 960}), &above->node());  // overlap: the later sibling is on top
  EXPECT_EQ(hit({400, 960}), &below->node());
  EXPECT_EQ(hit({1000, 960}), nullptr);

  Image* veil = image(root, "veil", {0, 0}, {1080, 1920}, {0, 0, 0, 0.5f});
  EXPECT_EQ(hit({400, 960}), &veil->node());
  veil->raycastTarget = false;  // touches pass through what is not a touch target
  EXPECT_EQ(hit({400, 960}), &below->node());

  Image* child = image(&below->node(), "child", {0, 0}, {50, 50});  // centred on (540, 960)
  EXPECT_EQ(hit({530, 960}), &child->node());  // a child is above its parent
  EXPECT_EQ(hit({550, 960}), &above->node());  // and below its parent's later siblings
  child->node().setActive(false);
  EXPECT_EQ(hit({530, 960}), &below->node());
}

TEST_F(EventSystemTest, OverlayCanvasAndPanelsDecideWhatCanBeHit) {
  Node* overlay = canvas(CanvasMode::Overlay, 1, "Overlay");
  Image* top = image(overlay, "top", {0, 0}, {100, 100});
  EXPECT_EQ(hit({540, 960}), &top->node());
  overlay->getComponent<Canvas>()->setEnabled(false);
  EXPECT_EQ(hit({540, 960}), &above->node());

  Panel* p = above->node().addComponent<Panel>();
  p->blocksRaycasts = false;
  EXPECT_EQ(hit({600, 960}), &below->node());
  p->blocksRaycasts = true;
  p->alpha = 0;  // invisible but still there
  EXPECT_EQ(hit({600, 960}), &above->node());
}

TEST_F(EventSystemTest, HitTestFilterIsAskedOnlyInsideTheRectangle) {
  std::vector<Vec2> asked;
  auto* f = above->node().addComponent<ScriptedFilter>();
  f->answer = [&](Vec2 p) {
    asked.push_back(p);
    return p.x >= 700;
  };
  EXPECT_EQ(hit({600, 960}), &below->node());  // rejected: falls to the element beneath
  EXPECT_EQ(hit({800, 960}), &above->node());
  EXPECT_EQ(hit({1000, 960}), nullptr);
  EXPECT_EQ(asked.size(), 2u);

  Log::clear();
  f->answer = [](Vec2) -> bool { throw Error("no sprite"); };
  EXPECT_EQ(hit({800, 960}), nullptr);
  EXPECT_TRUE(Log::contains("no sprite"));
  f->destroySelf();  // a filter that removed itself no longer filters
  EXPECT_EQ(hit({800, 960}), &above->node());
}

TEST_F(EventSystemTest, PressGoesToTheNearestHandlerAndClicksNeedTheSameButton) {
  Button* b = above->node().addComponent<Button>();
  int clicks = 0;
  auto sub = b->onClick().subscribe([&](Unit) { ++clicks; });
  Image* icon = image(&above->node(), "icon", {0, 0}, {100, 100});
  icon->raycastTarget = true;

  EXPECT_EQ(EventSystem::pressTargetAt({740, 960}), &above->node());  // through the icon
  EXPECT_EQ(EventSystem::pressTargetAt({400, 960}), nullptr);         // a plain image handles nothing

  tap({740, 960});
  EXPECT_EQ(clicks, 1);
  EventSystem::pointerDown({740, 960});
  EXPECT_TRUE(b->isPressed());
  EventSystem::pointerMove({1000, 960});
  EventSystem::pointerUp({1000, 960});  // released outside: no click
  EXPECT_FALSE(b->isPressed());
  EXPECT_EQ(clicks, 1);
  EventSystem::pointerDown({400, 960});  // pressed elsewhere, released on the button
  EventSystem::pointerUp({740, 960});
  EXPECT_EQ(clicks, 1);

  b->setInteractable(false);
  tap({740, 960});
  EXPECT_EQ(clicks, 1);
  b->setInteractable(true);
  Panel* p = root->addComponent<Panel>();
  p->interactable = false;  // a panel above switches its buttons off too
  tap({740, 960});
  EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, PointerEventsFollowThePress) {
  std::vector<std::string> seen;
  auto& pe = PointerEvents::of(below->node());
  EXPECT_EQ(&PointerEvents::of(below->node()), &pe);
  SubscriptionBag bag;
  bag.add(pe.down().subscribe([&](const PointerEvent& e) { seen.push_back("down " + std::to_string(int(e.position.x))); }));
  bag.add(pe.drag().subscribe([&](const PointerEvent& e) { seen.push_back("drag " + std::to_string(int(e.delta.x))); }));
  bag.add(pe.up().subscribe([&](const PointerEvent& e) { seen.push_back("up " + std::to_string(int(e.position.x))); }));

  EventSystem::pointerDown({400, 960});
  EventSystem::pointerMove({403, 960});
  EventSystem::pointerMove({1050, 960});  // far outside: drags stay with the pressed element
  EventSystem::pointerUp({1050, 960});
  EXPECT_EQ(seen, (std::vector<std::string>{"down 400", "drag 3", "drag 647", "up 1050"}));
  EXPECT_EQ(EventSystem::pointerPosition(), (Vec2{1050, 960}));

  bag.clear();  // without subscribers the node takes no presses
  EXPECT_EQ(EventSystem::pressTargetAt({400, 960}), nullptr);
}

TEST_F(EventSystemTest, ScrollViewTakesOverADragFromAButtonInside) {
  Node* view = box(root, "view", {0, -500}, {400, 300});  // y 310..610
  view->addComponent<Image>();
  auto* sv = view->addComponent<ScrollView>();
  Node* content = box(view, "content", {0, 0}, {400, 900});
  content->rect().anchorMin = content->rect().anchorMax = {0.5f, 1};
  content->rect().pivot = {0.5f, 1};
  sv->content.reset(content);
  Node* item = box(content, "item", {0, -50}, {300, 80});
  item->rect().anchorMin = item->rect().anchorMax = {0.5f, 1};
  item->addComponent<Image>();
  auto* b = item->addComponent<Button>();
  int clicks = 0;
  auto sub = b->onClick().subscribe([&](Unit) { ++clicks; });
  layout();
  Vec2 onItem{540, 560};
  ASSERT_EQ(EventSystem::pressTargetAt(onItem), item);

  EventSystem::pointerDown(onItem);
  EventSystem::pointerMove(onItem + Vec2{0, 8});  // within the threshold: still the button's
  EXPECT_TRUE(b->isPressed());
  EventSystem::pointerMove(onItem + Vec2{0, 40});
  EXPECT_FALSE(b->isPressed());  // the scroll view took over
  EventSystem::pointerUp(onItem + Vec2{0, 40});
  EXPECT_EQ(clicks, 0);
  EXPECT_NEAR(content->rect().anchoredPosition.y, 40, 1e-3);  // moved by the whole drag
  // The item now reaches above the viewport: the part outside is clipped and cannot be pressed.
  EXPECT_EQ(EventSystem::pressTargetAt({540, 590}), item);
  EXPECT_EQ(EventSystem::pressTargetAt({540, 630}), nullptr);

  EventSystem::pointerDown({540, 400});
  EventSystem::pointerMove({540, 2000});  // clamped: the content's bottom stays at the viewport's
  EventSystem::pointerUp({540, 2000});
  EXPECT_NEAR(content->rect().anchoredPosition.y, 600, 1e-3);
  EXPECT_NEAR(sv->normalizedPosition().y, 0, 1e-3);
}

// An overlay that takes every press while it is up.
class Curtain : public ScreenOverlay {
 public:
  bool up = true;
  std::vector<PointerPhase> phases;
  bool overlayVisible() const override { return up; }
  void drawOverlay(DrawList& list, Vec2 screen) override { list.addRect({0, 0, screen.x, screen.y}, {0, 0, 0, 255}); }
  bool overlayPointer(PointerPhase phase, Vec2) override {
    phases.push_back(phase);
    return true;
  }
};

TEST_F(EventSystemTest, ScreenOverlayClaimsThePointerFirst) {
  Button* b = above->node().addComponent<Button>();
  int clicks = 0;
  auto sub = b->onClick().subscribe([&](Unit) { ++clicks; });
  {
    Curtain curtain;
    EventSystem::pointerDown({740, 960});
    EventSystem::pointerMove({741, 960});
    EventSystem::pointerUp({741, 960});
    EXPECT_EQ(curtain.phases, (std::vector<PointerPhase>{PointerPhase::Down, PointerPhase::Move, PointerPhase::Up}));
    EXPECT_EQ(clicks, 0);
    curtain.up = false;
    tap({740, 960});
    EXPECT_EQ(clicks, 1);
  }
  tap({740, 960});
  EXPECT_EQ(clicks, 2);
}

}  // namespace
}  // namespace gb
