/*
 * Checks a touch area that turns pointer events into observable values: where a press began, moved
 * and ended, with the offsets and times between. The tests send the events by hand and let frames
 * advance the clock. The pad begins at the screen's corner, so the points sent and the values
 * expected are the same numbers.
 */
#include <gtest/gtest.h>

#include "helpers/SceneFixture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "uifx/TouchPad.h"

namespace gb {
namespace {

class TouchPadTest : public test::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    Node* canvas = scene->createNode("Overlay");
    canvas->setActive(false);
    canvas->addComponent<Canvas>()->mode = CanvasMode::Overlay;
    canvas->setActive(true);
    Node* n = scene->createNode("pad", canvas);
    n->rect().anchorMin = n->rect().anchorMax = n->rect().pivot = {0, 0};
    n->setSizeDelta({600, 600});
    // The image gives the pad an area for the pointer raycast to hit.
    n->addComponent<Image>();
    pad = n->addComponent<TouchPad>();
    frames(1);
  }
  void TearDown() override {
    // The time scale is global, so a clock frozen by one test must be set going again for the
    // next.
    Time::setTimeScale(1);
    SceneFixture::TearDown();
  }

  TouchPad* pad = nullptr;
};

TEST_F(TouchPadTest, TapKeepsTheLastDragAndMeasuresThePressInScaledTime) {
  for (float scale : {1.f, 0.f}) {
    SCOPED_TRACE(scale);
    // The drag runs at normal speed in both passes; only the tap after it is timed at the scale
    // under test.
    Time::setTimeScale(1);
    EventSystem::pointerDown({100, 200});
    EventSystem::pointerMove({150, 260});
    EventSystem::pointerUp({150, 260});

    Time::setTimeScale(scale);
    EventSystem::pointerDown({300, 400});
    seconds(0.5);
    EventSystem::pointerUp({300, 400});
    EXPECT_EQ(pad->downPointV3.value(), (Vec3{300, 400, 0}));
    EXPECT_EQ(pad->upPointV3.value(), (Vec3{300, 400, 0}));
    EXPECT_EQ(pad->deltaV3.value(), (Vec3{0, 0, 0}));
    // With the scale at 0, half a second of frames adds nothing, so the expected time is 0.5 in
    // one pass and 0 in the other.
    EXPECT_NEAR(pad->timeDrag.value(), 0.5f * scale, 1e-4);
    // Left over from the drag before the tap, which had no move of its own: (150, 260) − (100,
    // 200) = (50, 60).
    EXPECT_EQ(pad->pointV3.value(), (Vec3{150, 260, 0}));
    EXPECT_EQ(pad->deltaDragV3.value(), (Vec3{50, 60, 0}));
    EXPECT_EQ(pad->timeDeltaDrag, 0);
  }
}

TEST_F(TouchPadTest, DragReportsOffsetsFromThePressPoint) {
  EventSystem::pointerDown({100, 200});
  seconds(0.2);
  EventSystem::pointerMove({130, 190});
  seconds(0.1);
  EventSystem::pointerMove({160, 180});
  EXPECT_EQ(pad->pointV3.value(), (Vec3{160, 180, 0}));
  EXPECT_EQ(pad->deltaDragV3.value(), (Vec3{60, -20, 0}));
  // Counted from the press, 0.2 + 0.1 s, and not from the previous move. The offset above likewise
  // starts at the press point: (160 − 100, 180 − 200).
  EXPECT_NEAR(pad->timeDeltaDrag, 0.3, 1e-4);

  EventSystem::pointerUp({160, 180});
  EXPECT_EQ(pad->upPointV3.value(), (Vec3{160, 180, 0}));
  EXPECT_EQ(pad->deltaV3.value(), (Vec3{60, -20, 0}));
  EXPECT_NEAR(pad->timeDrag.value(), 0.3, 1e-4);
  // The release passes the elapsed time on to timeDrag and sets the running one back to zero.
  EXPECT_EQ(pad->timeDeltaDrag, 0);
}

TEST_F(TouchPadTest, SecondPressAtTheSamePlaceNotifiesNoNewPressPoint) {
  int notified = 0;
  auto sub = pad->downPointV3.subscribe([&](const Vec3&) { ++notified; });
  // The second press writes an equal point, and the observable stays quiet when its value does not
  // change. A subscriber therefore cannot use it to count presses.
  for (int i = 0; i < 2; ++i) {
    EventSystem::pointerDown({100, 200});
    frames(1);
    EventSystem::pointerUp({100, 200});
  }
  EXPECT_EQ(notified, 2);  // the current value on subscribing, then the first press
  EXPECT_EQ(pad->downPointV3.value(), (Vec3{100, 200, 0}));
}

}  // namespace
}  // namespace gb
