/*
 * Loads a small layout holding an AdsBannerDestroy placeholder and checks that the node is
 * inactive straight after loading and gone, without its sibling, once a frame has run.
 */
#include <gtest/gtest.h>

#include "ads/AdsBannerDestroy.h"
#include "helpers/SceneFixture.h"
#include "platform/scene/SceneLoader.h"

namespace gb {
namespace {

class AdsBannerDestroyTest : public test::SceneFixture {};

TEST_F(AdsBannerDestroyTest, ThePlaceholderIsHiddenAtOnceAndGoneAfterTheFrame) {
  scene.reset();
  scene = SceneLoader::loadText(R"({"name": "banner", "nodes": [
    {"name": "Layout", "children": [
      {"name": "BannerArea", "components": [{"type": "AdsBannerDestroy"}], "children": [{"name": "Strip"}]},
      {"name": "Kept"}
    ]}
  ]})", "banner.json");
  // The loop is tied to the scene it is given, so a new scene needs a new loop.
  loop = std::make_unique<FrameLoop>(*scene);
  Node* placeholder = scene->find("/Layout/BannerArea");
  ASSERT_NE(placeholder, nullptr);
  EXPECT_FALSE(placeholder->activeInHierarchy());
  frames(1);
  EXPECT_EQ(scene->find("/Layout/BannerArea"), nullptr);
  EXPECT_NE(scene->find("/Layout/Kept"), nullptr);
}

}  // namespace
}  // namespace gb
