/*
 * Checks the helpers that search, empty, fill and order the nodes of a scene tree. Emptying is
 * deferred, so those tests run a frame before they look for the result, while a spawned copy can
 * be examined at once. The spawn tests share a template with a placement of its own and a parent
 * that is shifted and scaled, so that local and world positions differ.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "helpers/SceneFixture.h"
#include "support/VLab.h"

namespace gb {
namespace {

// Reads children as a list of names, so that one comparison checks both which children remain and
// their order.
class VLabHierarchyTest : public test::SceneFixture {
 protected:
  static std::vector<std::string> childNames(const Node& n) {
    std::vector<std::string> names;
    for (auto& c : n.children()) names.push_back(c->name());
    return names;
  }
};

// r { a { x (inactive) { t, r } }, b { t } }: depth first meets a/x/t before b/t, breadth
// first would meet b/t first.
TEST_F(VLabHierarchyTest, FindChildObjSearchesDepthFirstFromTheNodeItself) {
  Node* r = scene->createNode("r");
  Node* a = scene->createNode("a", r);
  Node* x = scene->createNode("x", a);
  Node* deepT = scene->createNode("t", x);
  scene->createNode("r", x);
  Node* b = scene->createNode("b", r);
  scene->createNode("t", b);
  // An inactive node still takes part in the search: x and the t beneath it must both be found.
  x->setActive(false);

  struct Case {
    const char* name;
    Node* found;
  };
  // The name r occurs twice, and the starting node wins over the one beneath x. Case matters, and
  // an empty name finds nothing.
  const Case cases[] = {{"r", r}, {"x", x}, {"t", deepT}, {"b", b}, {"T", nullptr}, {"", nullptr}};
  for (const Case& c : cases) EXPECT_EQ(VLab::findChildObj(*r, c.name), c.found) << c.name;
  EXPECT_EQ(VLab::findChildObj(*b, "a"), nullptr);  // never looks upwards
}

TEST_F(VLabHierarchyTest, DestroyAllChildTakesEffectAtTheEndOfTheFrame) {
  Node* p = scene->createNode("p");
  for (const char* n : {"a", "b", "c"}) scene->createNode(n, p);
  scene->createNode("g", p->child(0));
  // The kept child is the middle one, so a removal that stopped at it or lost its place in the
  // list would show.
  Node* keep = p->child(1);

  VLab::destroyAllChild(*p, keep);
  // The list is unchanged right after the call; the children leave when the frame ends.
  EXPECT_EQ(childNames(*p), (std::vector<std::string>{"a", "b", "c"}));
  frames(1);
  EXPECT_EQ(childNames(*p), std::vector<std::string>{"b"});
  EXPECT_EQ(p->child(0), keep);

  VLab::destroyAllChild(*p);
  frames(1);
  EXPECT_EQ(p->childCount(), 0u);
  EXPECT_EQ(scene->find("/p"), p);
}

TEST_F(VLabHierarchyTest, DestroyAllChildOfATemplateIsAnError) {
  auto tree = std::make_unique<Node>("T");
  tree->addChild("c");
  Node* t = scene->addTemplate(std::move(tree));
  EXPECT_THROW(VLab::destroyAllChild(*t), Error);
  EXPECT_EQ(t->childCount(), 1u);
}

// The template's position, scale and rotation all differ from the defaults, so a value carried
// over into a copy would show. For the parent used here, a world position is (100, 50) plus twice
// the local one.
class VLabSpawnTest : public VLabHierarchyTest {
 protected:
  void SetUp() override {
    VLabHierarchyTest::SetUp();
    auto tree = std::make_unique<Node>("T");
    tree->setLocalPosition({5, 5, 0});
    tree->setLocalScale({3, 3, 1});
    tree->setLocalEuler({0, 0, 30});
    tree->addChild("inner");
    // Ownership moves to the scene; tmpl stays a plain pointer into it.
    tmpl = scene->addTemplate(std::move(tree));
    parent = scene->createNode("parent");
    parent->setLocalPosition({100, 50, 0});
    parent->setLocalScale({2, 2, 1});
  }
  static void expectNear(Vec3 got, Vec3 want) {
    EXPECT_NEAR(got.x, want.x, 1e-3);
    EXPECT_NEAR(got.y, want.y, 1e-3);
    EXPECT_NEAR(got.z, want.z, 1e-3);
  }
  Node* tmpl = nullptr;
  Node* parent = nullptr;
};

TEST_F(VLabSpawnTest, PlacesTheCopyAtALocalPosition) {
  // The last argument says how the position is read, here as local: world x is 100 + 2 × 3 = 106
  // and world y is 50 + 2 × 4 = 58.
  Node* n = VLab::spawnObj(*tmpl, parent, {3, 4, 0}, {0.5f, 0.5f, 1}, true);
  EXPECT_EQ(n->parent(), parent);
  EXPECT_EQ(childNames(*n), std::vector<std::string>{"inner"});
  EXPECT_FALSE(n->isTemplate());
  expectNear(n->localPosition(), {3, 4, 0});
  expectNear(n->worldPosition(), {106, 58, 0});
  EXPECT_EQ(n->localScale(), (Vec3{0.5f, 0.5f, 1}));
  EXPECT_EQ(n->localEuler(), (Vec3{0, 0, 0}));
  EXPECT_EQ(tmpl->localScale(), (Vec3{3, 3, 1}));  // the template stays as it was
}

TEST_F(VLabSpawnTest, PlacesTheCopyAtAWorldPosition) {
  Node* n = VLab::spawnObj(*tmpl, parent, {10, 20, 0}, {1, 1, 1}, false);
  expectNear(n->worldPosition(), {10, 20, 0});
  // Solved back through the parent: (10 − 100) / 2 = −45 and (20 − 50) / 2 = −15.
  expectNear(n->localPosition(), {-45, -15, 0});
  EXPECT_EQ(n->localEuler(), (Vec3{0, 0, 0}));
}

TEST_F(VLabSpawnTest, ShortFormResetsThePlacement) {
  Node* n = VLab::spawnObj(*tmpl, parent);
  expectNear(n->localPosition(), {0, 0, 0});
  expectNear(n->worldPosition(), {100, 50, 0});
  EXPECT_EQ(n->localScale(), (Vec3{1, 1, 1}));
  EXPECT_EQ(n->localEuler(), (Vec3{0, 0, 0}));

  // Without a parent the copy becomes a root of the scene, found under the template's name.
  Node* top = VLab::spawnObj(*tmpl, nullptr);
  EXPECT_EQ(top->parent(), nullptr);
  EXPECT_EQ(scene->find("/T"), top);
}

TEST_F(VLabSpawnTest, IntoATemplateIsAnError) {
  // The roles are reversed here: a live node is the source and the template is the parent.
  EXPECT_THROW(VLab::spawnObj(*parent, tmpl), Error);
}

TEST_F(VLabHierarchyTest, FirstSublingTakesTheFirstOfTheSmallestSiblingIndex) {
  Node* p = scene->createNode("p");
  Node* q = scene->createNode("q");
  Node* p0 = scene->createNode("p0", p);
  Node* p1 = scene->createNode("p1", p);
  Node* p2 = scene->createNode("p2", p);
  Node* q0 = scene->createNode("q0", q);
  Node* q1 = scene->createNode("q1", q);

  struct Case {
    std::vector<Node*> list;
    int index;
  };
  // Sibling indexes are compared across different parents. In {p2, q1, p1, q0} they are 2, 1, 1,
  // 0, so the answer is list position 3; in {p2, q1, p1} two entries share index 1 and the earlier
  // one, at position 1, wins.
  const Case cases[] = {
      {{p2, q1, p1, q0}, 3}, {{p1, q1, p2}, 0}, {{p2, q1, p1}, 1}, {{q0, p0}, 0}, {{p2}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(VLab::FirstSubling(c.list), c.index);
}

TEST_F(VLabHierarchyTest, FirstSublingOfAnEmptyListOrANullEntryIsAnError) {
  EXPECT_THROW(VLab::FirstSubling({}), Error);
  // The null comes after a valid entry whose index is already the smallest possible, and it must
  // still be noticed.
  EXPECT_THROW(VLab::FirstSubling({scene->createNode("a"), nullptr}), Error);
}

}  // namespace
}  // namespace gb
