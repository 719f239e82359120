/*
 * Tests the screen flow of the UI component in the shell scene: when the mode buttons start to
 * work, and how fades and the back key interact. SetUp replaces the fixture's scene, so the
 * accessors look nodes up in the loaded one.
 */
#include <gtest/gtest.h>

#include "app/ShellFixture.h"
#include "app/UI.h"

namespace gb {
namespace {

class UITest : public test::ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    load(test::shellScene("UI"));
  }
  UI& ui() { return at<UI>("/Flow"); }
  Panel& menu() { return at<Panel>("/Canvas/Menu"); }
  Panel& choosePanel() { return at<Panel>("/Canvas/Choose"); }
};

TEST_F(UITest, ModeButtonsAreWiredAtTheFirstFrameAndTheScreenSleepIsLeftAlone) {
  ui().changeScreen(choosePanel(), menu(), 0);
  at<Button>("/Canvas/Choose/Mode2").click();
  EXPECT_EQ(ui().choose, 0);
  EXPECT_FALSE(at<Panel>("/Canvas/Game").node().activeSelf());

  frames(1);
  // The order differs from the buttons' own, so each click must bring its own index.
  for (int i : {2, 0, 3, 1}) {
    at<Button>("/Canvas/Choose/Mode" + std::to_string(i)).click();
    EXPECT_EQ(ui().choose, i);
  }
  EXPECT_FALSE(Application::isScreenSleepNever());
}

TEST_F(UITest, TheHiddenPanelFadesOutInHalfTheTime) {
  ui().btnPlay();
  seconds(0.2);
  EXPECT_FALSE(menu().node().activeSelf());
  EXPECT_LT(choosePanel().alpha, 1);

  back();  // the choose panel is still fading in, the menu is gone: nothing happens
  EXPECT_FALSE(Application::quitRequested());
  EXPECT_FALSE(menu().node().activeSelf());

  // With the 0.2 s above this passes 0.35 s, beyond the 0.3 s fade.
  seconds(0.15);
  EXPECT_EQ(choosePanel().alpha, 1);
  back();
  EXPECT_TRUE(menu().node().activeSelf());
}

}  // namespace
}  // namespace gb
