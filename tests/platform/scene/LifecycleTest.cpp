/*
 * Checks the order in which a component's handlers run, and how nodes are placed under their
 * parents. Probe writes each handler call to one log, and the tests compare that log exactly after
 * each step. Creation and enabling happen inside the call that makes a component active, starting
 * and updating happen in frames, and destruction waits for the end of a frame. The placement tests
 * at the end use a bare Scene and run no frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers/SceneFixture.h"
#include "platform/scene/Reflect.h"

namespace gb {

// Records every handling call it receives, tagged with its node's name.
class Probe : public Component {
  GB_COMPONENT(Probe)
 public:
  // One log serves all probes, so the order of calls across nodes shows too. It outlives each
  // test, which is why the fixture clears it.
  static std::vector<std::string>& log() {
    static std::vector<std::string> l;
    return l;
  }
  // Optional hooks for one probe. They run after the call is noted, so the probe's own entry comes
  // before those the hook causes, and a hook that throws still leaves its entry.
  std::function<void(Probe&)> onUpdateDo, onEnableDo;

 protected:
  void note(const char* what) { log().push_back(node().name() + ":" + what); }
  void onCreate() override { note("create"); }
  void onEnable() override {
    note("enable");
    if (onEnableDo) onEnableDo(*this);
  }
  void onStart() override { note("start"); }
  void onUpdate() override {
    note("update");
    if (onUpdateDo) onUpdateDo(*this);
  }
  void onDisable() override { note("disable"); }
  void onDestroy() override { note("destroy"); }
};
GB_REGISTER_COMPONENT(Probe, Component) {}

namespace {

using Strings = std::vector<std::string>;

class LifecycleTest : public test::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    Probe::log().clear();
  }
  // Empties the log as it returns it, so each check sees just the calls made since the last one.
  Strings take() { return std::exchange(Probe::log(), {}); }
};

TEST_F(LifecycleTest, RunsCreateEnableStartUpdateDisableDestroyInOrder) {
  Node* a = scene->createNode("a");
  a->addComponent<Probe>();
  EXPECT_EQ(take(), (Strings{"a:create", "a:enable"}));  // at once, inside the call
  frames(2);
  EXPECT_EQ(take(), (Strings{"a:start", "a:update", "a:update"}));
  a->setActive(false);
  EXPECT_EQ(take(), (Strings{"a:disable"}));
  a->setActive(true);
  EXPECT_EQ(take(), (Strings{"a:enable"}));  // creation and start never run twice
  scene->destroy(a);
  EXPECT_TRUE(take().empty());  // destruction waits for the end of the frame
  frames(1);
  // The node is already marked for destruction but still gets this frame's update. Disabling comes
  // before destroying.
  EXPECT_EQ(take(), (Strings{"a:update", "a:disable", "a:destroy"}));
  EXPECT_EQ(scene->find("/a"), nullptr);
}

TEST_F(LifecycleTest, InactiveNodeCreatesOnFirstActivationFromCode) {
  Node* parent = scene->createNode("p");
  parent->setActive(false);
  Node* child = scene->createNode("c", parent);
  child->addComponent<Probe>();
  // Below an inactive parent even creation is put off, until the parent is activated.
  EXPECT_TRUE(take().empty());
  parent->setActive(true);
  EXPECT_EQ(take(), (Strings{"c:create", "c:enable"}));
}

TEST_F(LifecycleTest, DisabledComponentIsCreatedButNotEnabledOrStarted) {
  Node* a = scene->createNode("a");
  // The node is made inactive first because adding a component to an active node would create and
  // enable it before setEnabled(false) could run.
  a->setActive(false);
  auto* p = a->addComponent<Probe>();
  p->setEnabled(false);
  a->setActive(true);
  frames(1);
  EXPECT_EQ(take(), (Strings{"a:create"}));
  p->setEnabled(true);
  frames(1);
  EXPECT_EQ(take(), (Strings{"a:enable", "a:start", "a:update"}));
}

TEST_F(LifecycleTest, NodeDestroyedMidFrameStillUpdatesThisFrameAndGoesAtItsEnd) {
  Node* a = scene->createNode("a");
  // The hook runs again in the second frame, when b is gone. A Ref becomes empty with its node,
  // where a plain pointer would dangle.
  Ref<Node> b(scene->createNode("b"));
  a->addComponent<Probe>()->onUpdateDo = [&](Probe&) { scene->destroy(b.get()); };
  b->addComponent<Probe>();
  frames(1);
  take();
  frames(1);
  EXPECT_EQ(take(), (Strings{"a:update"}));
  EXPECT_EQ(scene->find("/b"), nullptr);
}

TEST_F(LifecycleTest, ChildrenAreDestroyedWithTheirParentAndReferencesEmpty) {
  Node* a = scene->createNode("a");
  Node* c = scene->createNode("c", a);
  Ref<Node> ref(c);
  Ref<Probe> probe(c->addComponent<Probe>());
  take();
  scene->destroy(a);
  frames(1);
  // The probe had not started when its parent was marked, yet it still starts and updates in that
  // last frame before it goes.
  EXPECT_EQ(take(), (Strings{"c:start", "c:update", "c:disable", "c:destroy"}));
  EXPECT_FALSE(ref);
  EXPECT_FALSE(probe);
  // Reaching through an empty Ref throws an Error instead of following a null pointer.
  EXPECT_THROW(probe->enabled(), Error);
}

TEST_F(LifecycleTest, ThrowingHandlerIsLoggedAndTheFrameGoesOn) {
  Node* a = scene->createNode("a");
  Node* b = scene->createNode("b");
  a->addComponent<Probe>()->onUpdateDo = [](Probe&) { throw Error("boom"); };
  b->addComponent<Probe>();
  frames(1);
  take();
  frames(1);
  // This is the second frame in which a's handler throws: the error neither keeps b from updating
  // nor takes a out of later frames.
  EXPECT_EQ(take(), (Strings{"a:update", "b:update"}));
  EXPECT_TRUE(Log::contains("boom"));
}

TEST_F(LifecycleTest, RemovedComponentGoesAtEndOfFrameAndNodeStays) {
  Node* a = scene->createNode("a");
  auto* p = a->addComponent<Probe>();
  frames(1);
  take();
  p->destroySelf();
  EXPECT_EQ(a->getComponent<Probe>(), nullptr);  // already unreachable by type
  frames(1);
  EXPECT_EQ(take(), (Strings{"a:update", "a:disable", "a:destroy"}));  // it goes at the end of the frame
  EXPECT_EQ(scene->find("/a"), a);
}

TEST_F(LifecycleTest, ActivationInsideEnableIsHandledOnce) {
  Node* a = scene->createNode("a");
  Node* b = scene->createNode("b");
  b->setActive(false);
  b->addComponent<Probe>();
  // The probe is built by hand so that its hook is in place before attach, which runs create and
  // enable at once. With addComponent the hook would be set too late.
  auto probe = std::make_unique<Probe>();
  probe->onEnableDo = [&](Probe&) { b->setActive(true); };
  a->attach(std::move(probe));
  // b is created and enabled inside a's enable handler, and the activation must not be handled a
  // second time once a's attach goes on.
  EXPECT_EQ(take(), (Strings{"a:create", "a:enable", "b:create", "b:enable"}));
}

TEST(NodePlacement, SiblingOrderAndReparenting) {
  Scene scene("s");
  Node* p = scene.createNode("p");
  Node* q = scene.createNode("q");
  Node* a = scene.createNode("a", p);
  Node* b = scene.createNode("b", p);
  EXPECT_EQ(a->siblingIndex(), 0);
  a->setAsLastSibling();
  EXPECT_EQ(b->siblingIndex(), 0);
  EXPECT_EQ(a->siblingIndex(), 1);

  q->setLocalPosition({100, 50, 0});
  q->setLocalScale({2, 2, 1});
  b->setLocalPosition({10, 10, 0});
  // With true the node keeps its place in the world, so its local values change: (10 - 100) / 2 =
  // -45 for x, and 1 / 2 = 0.5 for the scale.
  b->setParent(q, true);
  EXPECT_NEAR(b->worldPosition().x, 10, 1e-4);
  EXPECT_NEAR(b->localPosition().x, -45, 1e-4);
  EXPECT_NEAR(b->localScale().x, 0.5, 1e-6);
  // With false the local position is kept instead, so a, at its parent's origin, moves to q's 100.
  a->setParent(q, false);
  EXPECT_NEAR(a->worldPosition().x, 100, 1e-4);
  EXPECT_EQ(scene.find("/q/a"), a);
  // a is now a child of q, so this would close a loop in the tree.
  EXPECT_THROW(q->setParent(a), Error);
}

TEST(NodePlacement, AnchoredRectanglesFollowTheirParent) {
  Scene scene("s");
  Node* root = scene.createNode("root");
  root->rect().sizeDelta = {1000, 2000};
  Node* strip = scene.createNode("strip", root);
  // Anchors are fractions of the parent's size: the width is (0.8 - 0.2) * 1000 = 600 and the
  // height (0.21 - 0.15) * 2000 = 120. Zero offsets put the edges exactly on the anchors.
  strip->rect().anchorMin = {0.2f, 0.15f};
  strip->rect().anchorMax = {0.8f, 0.21f};
  strip->rect().pivot = {0.5f, 0};
  strip->setOffsets({0, 0}, {0, 0});
  EXPECT_NEAR(strip->rectSize().x, 600, 1e-3);
  EXPECT_NEAR(strip->rectSize().y, 120, 1e-3);
  // Pivot at the bottom centre of the strip, measured from the root's centre.
  EXPECT_NEAR(strip->localPosition().x, 0, 1e-3);
  // The root's bottom edge lies 1000 below its centre, and the lower anchor is 0.15 * 2000 = 300
  // above that edge.
  EXPECT_NEAR(strip->localPosition().y, -1000 + 300, 1e-3);
}

}  // namespace
}  // namespace gb
