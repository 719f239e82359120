/*
 * Loads a small scene with a button, a toggle and a slider and drives them by pointer events and
 * direct calls. Their signals are watched from two sides: a subscriber added in code, and
 * ControlProbe, reached through the handler names written in the scene. Pointer positions are
 * screen pixels with y growing upwards, worked out from the rectangles in kScene, so moving a
 * control there means moving the points here. Clicks and drags take effect inside the pointer
 * call; frames are run where a tint has to be refreshed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/device/Log.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/Button.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiFixture.h"

namespace gb {

// Records the scene-bound calls it receives.
class ControlProbe : public Component {
  GB_COMPONENT(ControlProbe)
 public:
  std::vector<std::string> calls;
  void hit(int n) { calls.push_back("hit " + std::to_string(n)); }
  void changed() { calls.push_back("changed"); }
  // Throws so that a binding listed after this one shows whether the list is still run to its end.
  void fail() { throw Error("broken handler"); }
};
// The scene refers to handlers as "ControlProbe.hit" and the like, so the names given here have to
// match the text in kScene.
GB_REGISTER_COMPONENT(ControlProbe, Component) {
  t.handler("hit", &ControlProbe::hit);
  t.handler("changed", &ControlProbe::changed);
  t.handler("fail", &ControlProbe::fail);
}

namespace {

// At 1080 × 1920 the canvas centre is (540, 960). The slider's track is 400 wide (340..740).
const char* kScene = R"({
  "name": "controls",
  "nodes": [
    {"name": "Probe", "components": [{"type": "ControlProbe"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Play", "rect": {"pos": [0, 400], "size": [200, 80]},
       "components": [{"type": "Image"},
                      {"type": "Button", "onClick": [{"target": "/Probe", "handler": "ControlProbe.fail"},
                                                     {"target": "/Probe", "handler": "ControlProbe.hit", "arg": 2}]}]},
      {"name": "Switch", "rect": {"pos": [0, 200], "size": [100, 100]},
       "components": [{"type": "Image"},
                      {"type": "Toggle", "isOn": false, "graphic": "/Canvas/Switch/Check",
                       "onValueChanged": [{"target": "/Probe", "handler": "ControlProbe.changed"}]}],
       "children": [{"name": "Check", "rect": {"size": [50, 50]}, "components": [{"type": "Image"}]}]},
      {"name": "Pitch", "rect": {"pos": [0, 0], "size": [400, 40]},
       "components": [{"type": "Image"},
                      {"type": "Slider", "minValue": 0.5, "maxValue": 2.5, "value": 9,
                       "fillRect": "/Canvas/Pitch/Area/Fill", "handleRect": "/Canvas/Pitch/Area/Handle",
                       "onValueChanged": [{"target": "/Probe", "handler": "ControlProbe.changed"}]}],
       "children": [{"name": "Area", "rect": {"anchors": [0, 0, 1, 1], "size": [0, 0]}, "children": [
         {"name": "Fill", "rect": {"anchors": [0, 0, 0, 1], "size": [0, 0]}, "components": [{"type": "Image"}]},
         {"name": "Handle", "rect": {"size": [40, 40]}, "components": [{"type": "Image"}]}]}]}
    ]}
  ]
})";

class ControlsTest : public test::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    // A FrameLoop is built on a reference to the scene, so the loop has to go before the scene it
    // points to is replaced.
    loop.reset();
    scene.reset();
    scene = SceneLoader::loadText(kScene, "controls.json");
    loop = std::make_unique<FrameLoop>(*scene);
    probe = scene->find("/Probe")->getComponent<ControlProbe>();
    // Puts the rectangles in place now, since some cases tap before any frame has run.
    layout();
  }
  template <class T>
  T* at(const char* path) {
    // Nothing is checked for null here: the path has to name a node that exists at that moment.
    return scene->find(path)->getComponent<T>();
  }
  void tap(Vec2 p) {
    EventSystem::pointerDown(p);
    EventSystem::pointerUp(p);
  }
  ControlProbe* probe;
};

TEST_F(ControlsTest, ButtonClickRunsEveryBindingEvenAfterOneFails) {
  auto* b = at<Button>("/Canvas/Play");
  int clicks = 0;
  auto sub = b->onClick().subscribe([&](Unit) { ++clicks; });
  // Play sits 400 above the centre, at (540, 960 + 400). Its first binding throws, which is
  // logged, and the second still records "hit 2".
  tap({540, 1360});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"hit 2"}));
  EXPECT_TRUE(Log::contains("broken handler"));
}

TEST_F(ControlsTest, ButtonTintShowsPressedAndDisabledLooks) {
  auto* b = at<Button>("/Canvas/Play");
  Graphic* g = b->target();
  frames(1);
  EXPECT_EQ(g->tint(), b->normalColor);
  // The pressed tint is there as soon as the pointer call returns, with no frame in between.
  EventSystem::pointerDown({540, 1360});
  EXPECT_EQ(g->tint(), b->pressedColor);
  EventSystem::pointerUp({540, 1360});
  b->setInteractable(false);
  frames(1);
  EXPECT_EQ(g->tint(), b->disabledColor);
  EXPECT_EQ(g->drawColor(1).a, 128);  // half transparent while disabled
}

// The tint is worked out again only when the button's state changes; each kind of change,
// made between frames as a handler would, shows in the next frame.
TEST_F(ControlsTest, ButtonTintFollowsEveryChangeOfItsStateInTheNextFrame) {
  auto* b = at<Button>("/Canvas/Play");
  Graphic* g = b->target();
  Node* canvasNode = scene->find("/Canvas");
  Node* shelf = scene->createNode("Shelf", canvasNode);
  auto* shelfPanel = shelf->addComponent<Panel>();
  frames(1);
  ASSERT_EQ(g->tint(), b->normalColor);

  Panel* above = canvasNode->addComponent<Panel>();  // a panel attached above
  above->interactable = false;
  frames(1);
  EXPECT_EQ(g->tint(), b->disabledColor) << "panel attached above";
  // A plain field write runs no setter that could tell the button, so the change has to be noticed
  // when the frame runs.
  above->interactable = true;  // its flag written straight
  frames(1);
  EXPECT_EQ(g->tint(), b->normalColor) << "panel's flag on again";
  above->interactable = false;
  // A disabled panel has no say: its interactable is still false, yet the button below it is
  // usable again.
  above->setEnabled(false);
  frames(1);
  EXPECT_EQ(g->tint(), b->normalColor) << "panel disabled";
  above->setEnabled(true);
  frames(1);
  EXPECT_EQ(g->tint(), b->disabledColor) << "panel enabled again";
  above->destroySelf();
  frames(1);
  EXPECT_EQ(g->tint(), b->normalColor) << "panel destroyed";

  shelfPanel->interactable = false;
  scene->find("/Canvas/Play")->setParent(shelf);  // moved under a panel that is not interactable
  frames(1);
  EXPECT_EQ(g->tint(), b->disabledColor) << "moved under a closed panel";
  // The move changed the node's path, so it has to be looked up under Shelf now.
  scene->find("/Canvas/Shelf/Play")->setParent(canvasNode);
  frames(1);
  EXPECT_EQ(g->tint(), b->normalColor) << "moved back";

  Image* other = image(canvasNode, "Other", {0, -300}, {50, 50});
  b->targetGraphic = other;
  b->interactable = false;  // the button's own flag written straight
  frames(1);
  EXPECT_EQ(other->tint(), b->disabledColor) << "another target graphic";
  // The button's own state stays the same here, so the graphic's actual tint has to count as well
  // as the state.
  other->setTint(b->normalColor);  // anyone else's tint is put right
  frames(1);
  EXPECT_EQ(other->tint(), b->disabledColor) << "tint set from outside";
}

TEST_F(ControlsTest, ToggleFlipsOnClickAndShowsItsCheckmark) {
  auto* t = at<Toggle>("/Canvas/Switch");
  Node* check = scene->find("/Canvas/Switch/Check");
  EXPECT_FALSE(check->activeSelf());  // off from the scene
  std::vector<bool> seen;
  auto sub = t->onValueChanged().subscribe([&](bool on) { seen.push_back(on); });
  tap({540, 1160});
  EXPECT_TRUE(t->isOn);
  EXPECT_TRUE(check->activeSelf());
  tap({540, 1160});
  t->setIsOn(false);  // no change: no notification
  // The value turns true in silence, so the subscriber and the probe both keep just the two
  // entries from the taps.
  t->setIsOnWithoutNotify(true);
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"changed", "changed"}));
}

TEST_F(ControlsTest, SliderClampsFollowsThePointerAndPlacesItsRects) {
  auto* s = at<Slider>("/Canvas/Pitch");
  EXPECT_FLOAT_EQ(s->value, 2.5f);  // 9 from the scene, clamped when enabled
  std::vector<float> seen;
  auto sub = s->onValueChanged().subscribe([&](float v) { seen.push_back(v); });

  s->setValue(1);
  s->setValue(1);
  s->setValue(-3);
  EXPECT_EQ(seen, (std::vector<float>{1, 0.5f}));
  // Two calls for three setValue: the repeated 1 changes nothing, and -3 is clamped to the minimum
  // 0.5. The clamp from 9 at loading is not among them, so it notified no binding.
  EXPECT_EQ(probe->calls.size(), 2u);  // the bindings hear setValue too

  // A press on the track a quarter along sets a quarter of the range; a drag follows.
  EventSystem::pointerDown({440, 960});
  // (440 - 340) / 400 is 0.25 of the track, and 0.5 + 0.25 × 2 = 1.0. In the same way 640 gives
  // 0.75 and so 2.0, while 2000 lies past the end and is held at 2.5.
  EXPECT_FLOAT_EQ(s->value, 1.0f);
  EventSystem::pointerMove({640, 960});
  EXPECT_FLOAT_EQ(s->value, 2.0f);
  EventSystem::pointerMove({2000, 960});
  EXPECT_FLOAT_EQ(s->value, 2.5f);
  EventSystem::pointerUp({2000, 960});
  EXPECT_FLOAT_EQ(scene->find("/Canvas/Pitch/Area/Fill")->rect().anchorMax.x, 1);

  s->setValue(1.5f);
  EXPECT_FLOAT_EQ(scene->find("/Canvas/Pitch/Area/Handle")->rect().anchorMin.x, 0.5f);
  // Grabbing the handle off-centre does not make it jump.
  EventSystem::pointerDown({555, 960});
  // At 1.5 the 40-wide handle spans 520..560, so 555 grabs it 15 pixels right of its centre. Read
  // as a press on the track, the same point would give 1.575; the grab offset is kept instead.
  EXPECT_FLOAT_EQ(s->value, 1.5f);
  EventSystem::pointerMove({575, 960});  // 20 pixels: a twentieth of the track
  // 20 / 400 of a range of 2 adds 0.1.
  EXPECT_NEAR(s->value, 1.6f, 1e-5);
  EventSystem::pointerUp({575, 960});

  s->wholeNumbers = true;
  s->setValue(1.4f);
  EXPECT_FLOAT_EQ(s->value, 1);
}

}  // namespace
}  // namespace gb
