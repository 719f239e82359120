#include <gtest/gtest.h>

#include "helpers/SceneFixture.h"
#include "platform/ui/Image.h"
#include "scan/LoadIndicator.h"

namespace gb {
namespace {

// Within a frame or two of the exact moment: the tweens advance in whole frames.
constexpr float kFillTolerance = 0.035f;

class LoadIndicatorTest : public test::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    root = scene->createNode("Indicator");
    root->setActive(false);
    indicator = root->addComponent<LoadIndicator>();
    indicator->indicatorTrans.reset(root->addChild("Spinner"));
    for (const char* name : {"Fill", "Drain"}) {
      auto* image = root->addChild(name)->addComponent<Image>();
      image->imageType = ImageType::Filled;
      indicator->circleL.emplace_back(image);
    }
  }

  float fill(int i) const { return indicator->circleL[size_t(i)]->fillAmount; }
  float turn() const { return indicator->indicatorTrans->localEuler().z; }

  Node* root = nullptr;
  LoadIndicator* indicator = nullptr;
};

TEST_F(LoadIndicatorTest, OneCycleFillsTheFirstCircleThenDrainsTheSecond) {
  root->setActive(true);
  struct Sample {
    int frame;  // since showing, at 60 frames a second
    float fill0, fill1, turn;
  } samples[] = {
      {20, 1.0f / 3, 0, -240},   // circle 0 a third full; two thirds of the second turn
      {45, 0.75f, 0, -180},
      {80, 0, 2.0f / 3, -240},   // circle 1 shown full at 1 s, a third drained
      {105, 0, 0.25f, -180},
      {140, 1.0f / 3, 0, -240},  // the next cycle began at 2 s
  };
  int at = 0;
  for (auto& s : samples) {
    SCOPED_TRACE(s.frame);
    frames(s.frame - at);
    at = s.frame;
    EXPECT_NEAR(fill(0), s.fill0, kFillTolerance);
    EXPECT_NEAR(fill(1), s.fill1, kFillTolerance);
    EXPECT_NEAR(turn(), s.turn, 0.5f);
  }
}

TEST_F(LoadIndicatorTest, HidingStopsTheSpinTheFillUnderWayAndTheCyclesToCome) {
  for (int hideAt : {30, 80}) {  // while circle 0 fills, while circle 1 drains
    SCOPED_TRACE(hideAt);
    root->setActive(true);
    frames(hideAt);
    root->setActive(false);
    float frozen = turn(), fill0 = fill(0), fill1 = fill(1);
    frames(150);  // past the fill's end and the next cycle's start
    EXPECT_EQ(fill(0), fill0);
    EXPECT_EQ(fill(1), fill1);
    EXPECT_EQ(turn(), frozen);
  }
}

// A quick second scan showed the last cycle's inner circle: its fill ran on into the new showing.
TEST_F(LoadIndicatorTest, AQuickSecondShowingStartsWithBothCirclesEmpty) {
  for (int hideAt : {30, 80}) {
    SCOPED_TRACE(hideAt);
    root->setActive(true);
    frames(hideAt);
    root->setActive(false);
    frames(5);
    root->setActive(true);
    EXPECT_EQ(fill(0), 0);
    EXPECT_EQ(fill(1), 0);
    EXPECT_EQ(turn(), 0);
    frames(15);  // only the new cycle moves: circle 0 a quarter full
    EXPECT_NEAR(fill(0), 0.25f, kFillTolerance);
    EXPECT_EQ(fill(1), 0);
    EXPECT_NEAR(turn(), -180, 0.5f);
    root->setActive(false);
  }
}

TEST_F(LoadIndicatorTest, TimingsComeFromTheFields) {
  indicator->timeRotation = 2;
  indicator->timeFill = 0.5f;
  root->setActive(true);
  frames(15);  // 0.25 s
  EXPECT_NEAR(fill(0), 0.5f, kFillTolerance);
  EXPECT_NEAR(turn(), -45, 0.5f);
  frames(30);  // 0.75 s
  EXPECT_EQ(fill(0), 0);
  EXPECT_NEAR(fill(1), 0.5f, kFillTolerance);
  frames(30);  // 1.25 s: the second cycle
  EXPECT_NEAR(fill(0), 0.5f, kFillTolerance);
}

TEST_F(LoadIndicatorTest, TooFewCirclesEndsTheShowingWithALogLine) {
  indicator->circleL.pop_back();
  root->setActive(true);
  frames(10);
  EXPECT_TRUE(Log::contains("circleL"));
}

}  // namespace
}  // namespace gb
