/*
 * Checks that VSharedPreferences reads the plugin's values through the recorded Java host once
 * init has run, and that it gives its Java references back when its node is destroyed.
 */
#include <gtest/gtest.h>

#include "share/HostSceneFixture.h"
#include "share/VSharedPreferences.h"

namespace gb {
namespace {

class VSharedPreferencesTest : public test::HostSceneFixture {
 protected:
  void SetUp() override {
    HostSceneFixture::SetUp();
    scratch.write("data/plugin.properties", "ad_mode = quiet\n");
    prefs = scene->createNode("Prefs")->addComponent<VSharedPreferences>();
  }
  VSharedPreferences* prefs = nullptr;
};

TEST_F(VSharedPreferencesTest, ReadsThePluginsValuesAfterInit) {
  // A read before init is an error and not an empty answer.
  EXPECT_THROW(prefs->getPreferences("ad_mode"), Error);
  prefs->init();
  EXPECT_EQ(prefs->getPreferences("ad_mode"), "quiet");
  EXPECT_EQ(prefs->getPreferences("missing"), "");
  const JavaCallRecord& last = host->calls().back();
  EXPECT_EQ(last.className, VSharedPreferences::PLUGIN_CLASS);
  EXPECT_EQ(last.argTypes, (std::vector<std::string>{"android.app.Activity", "java.lang.String"}));
}

TEST_F(VSharedPreferencesTest, ItsReferencesGoWithTheComponent) {
  prefs->init();
  EXPECT_EQ(host->liveGlobalReferences(), 2u);
  scene->destroy(&prefs->node());
  // The count is taken a frame after the destroy, and it must be zero for local and global
  // references alike.
  frames(1);
  EXPECT_EQ(host->liveReferences(), 0u);
}

}  // namespace
}  // namespace gb
