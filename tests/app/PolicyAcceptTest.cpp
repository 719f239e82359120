/*
 * Checks the popup that asks for consent at the first start. The component looks for a stored flag
 * in its first frame; without one it copies the prefab into the scene and sets the time scale to
 * 0. The toggle shows or hides the accept button, and pressing that button stores the flag,
 * restores the time scale and removes both popup and component.
 */
#include <gtest/gtest.h>

#include "app/PolicyAccept.h"
#include "helpers/SceneFixture.h"
#include "helpers/ScratchFolder.h"
#include "platform/device/Clock.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Toggle.h"

namespace gb {
namespace {

class PolicyAcceptTest : public test::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    KeyValueStore::setCurrent(KeyValueStore::inMemory());
    // Depth first, the accept button nested in the panel comes before the later link button.
    auto tree = std::make_unique<Node>("Policy");
    Node* panel = tree->addChild("Panel");
    panel->addChild("Yes")->addComponent<Button>();
    panel->addChild("Accept")->addComponent<Toggle>();  // on by default: the popup must turn it off
    tree->addChild("Link")->addComponent<Button>();
    prefab = scene->addTemplate(std::move(tree));

    host = scene->createNode("Host");
    policy = host->addComponent<PolicyAccept>();
    policy->policyPrefab.root.reset(prefab);
  }
  KeyValueStore& store() { return KeyValueStore::current(); }
  // Returns null before the first frame, after the popup is gone, and when the popup was placed
  // under another node.
  Node* popup() const { return host->find("Policy"); }
  Node& yesNode() const { return *popup()->find("Panel/Yes"); }
  Toggle& toggle() const { return *popup()->find("Panel/Accept")->getComponent<Toggle>(); }

  Node* prefab = nullptr;
  Node* host = nullptr;
  // Turns false once the component is removed, which lets the tests ask about it without touching
  // a destroyed object.
  Ref<PolicyAccept> policy;
};

TEST_F(PolicyAcceptTest, FirstStartFreezesTimeAndShowsThePopupWithTheButtonHidden) {
  frames(1);
  ASSERT_NE(popup(), nullptr) << "without a path the popup goes under the component's node";
  EXPECT_TRUE(popup()->activeInHierarchy());
  EXPECT_EQ(Time::timeScale(), 0.0f);
  EXPECT_FALSE(toggle().isOn);
  EXPECT_FALSE(yesNode().activeSelf());
  EXPECT_TRUE(popup()->find("Link")->activeSelf()) << "only the first button is the accept button";
  // With a time scale of 0 the frames still run, but the scene time must not advance.
  double before = Time::time();
  frames(30);
  EXPECT_EQ(Time::time(), before);
}

TEST_F(PolicyAcceptTest, TickUntickTickFollowsTheToggleAndStoresNothing) {
  frames(1);
  for (bool on : {true, false, true}) {
    toggle().setIsOn(on);
    EXPECT_EQ(yesNode().activeSelf(), on);
  }
  EXPECT_FALSE(store().hasKey(PolicyAccept::POLICY_KEY));
}

TEST_F(PolicyAcceptTest, AcceptStoresTheFlagRestoresTheExactTimeScaleAndRemovesEverything) {
  // A scale other than 1 shows that the earlier value is put back and not simply a default.
  Time::setTimeScale(0.5f);
  frames(1);
  EXPECT_EQ(Time::timeScale(), 0.0f);
  toggle().setIsOn(true);
  yesNode().getComponent<Button>()->click();
  EXPECT_EQ(store().getInt(PolicyAccept::POLICY_KEY, -1), 1);
  EXPECT_EQ(Time::timeScale(), 0.5f);
  // The popup and the component are checked after one more frame, which gives their removal time
  // to take effect.
  frames(1);
  EXPECT_EQ(popup(), nullptr);
  EXPECT_FALSE(policy);
  EXPECT_EQ(host->getComponent<PolicyAccept>(), nullptr);
}

// A store that refuses the flag must not keep the user behind a popup that freezes time.
TEST_F(PolicyAcceptTest, AcceptClosesThePopupWhenTheFlagCannotBeStoredAndAsksAgainNextTime) {
  test::ScratchFolder dir;
  // Opens the store once and closes it again, so that a file exists for the read-only open.
  KeyValueStore::open(dir / "settings.db").reset();
  KeyValueStore::setCurrent(KeyValueStore::openReadOnly(dir / "settings.db"));
  frames(1);
  toggle().setIsOn(true);
  yesNode().getComponent<Button>()->click();
  EXPECT_EQ(Time::timeScale(), 1.0f);
  frames(1);
  EXPECT_EQ(popup(), nullptr);
  EXPECT_FALSE(policy);
  EXPECT_TRUE(store().hasKey(PolicyAccept::POLICY_KEY)) << "accepted for the rest of the run";
  // The read-only store is let go before the file is opened again; this second look shows what
  // reached the disk, not what was held in memory.
  KeyValueStore::setCurrent(nullptr);
  EXPECT_FALSE(KeyValueStore::open(dir / "settings.db")->hasKey(PolicyAccept::POLICY_KEY));
}

TEST_F(PolicyAcceptTest, AnyStoredValueCountsAsAcceptedAndTheComponentLeavesAtOnce) {
  // The key's presence decides, not its value, so even 0 counts as accepted and must be left as it
  // is.
  store().setInt(PolicyAccept::POLICY_KEY, 0);
  frames(1);
  EXPECT_EQ(popup(), nullptr);
  EXPECT_EQ(Time::timeScale(), 1.0f);
  EXPECT_FALSE(policy);
  EXPECT_EQ(store().getInt(PolicyAccept::POLICY_KEY, -1), 0);
}

TEST_F(PolicyAcceptTest, ThePopupGoesUnderPathPlacedAtItsOrigin) {
  Node* layer = scene->createNode("Layer");
  // The path has to be set before the first frame, since that is when the popup is created.
  policy->path.reset(layer);
  // The prefab gets a scale, rotation and position of its own, so a copy that merely kept them
  // would fail the checks below.
  prefab->setLocalScale({2, 2, 1});
  prefab->setLocalEuler({0, 0, 30});
  prefab->setLocalPosition({50, -20, 0});
  frames(1);
  EXPECT_EQ(popup(), nullptr);
  Node* copy = layer->find("Policy");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->localScale(), (Vec3{1, 1, 1}));
  EXPECT_EQ(copy->localEuler(), (Vec3{0, 0, 0}));
  EXPECT_EQ(copy->localPosition(), (Vec3{0, 0, 0}));
}

}  // namespace
}  // namespace gb
