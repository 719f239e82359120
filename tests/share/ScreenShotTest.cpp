/*
 * Starts a ScreenShot beside a Panel on one node and checks that the first frame removes the
 * ScreenShot alone, while the panel and the node stay as they were.
 */
#include <gtest/gtest.h>

#include "helpers/SceneFixture.h"
#include "platform/ui/Panel.h"
#include "share/ScreenShot.h"

namespace gb {
namespace {

using ScreenShotTest = test::SceneFixture;

TEST_F(ScreenShotTest, RemovesOnlyItselfWhenStarted) {
  Node* n = scene->createNode("Shot");
  Ref<ScreenShot> shot(n->addComponent<ScreenShot>());
  Ref<Panel> other(n->addComponent<Panel>());
  EXPECT_EQ(shot->quality, 4);
  frames(1);
  EXPECT_FALSE(shot);
  EXPECT_EQ(n->getComponent<ScreenShot>(), nullptr);
  EXPECT_TRUE(other);
  EXPECT_TRUE(n->activeSelf());
  EXPECT_EQ(scene->find("/Shot"), n);
}

}  // namespace
}  // namespace gb
