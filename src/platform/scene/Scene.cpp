/*
 * Owns a loaded scene's node tree and drives its components through start, update and destruction.
 * Enabled components enter the start and update lists, which are walked by index because handlers
 * may change them meanwhile. The destroy calls only mark and queue; sweepDestroyed does the
 * removal later, using destroyNow for nodes. Templates hang under a second root that belongs to no
 * scene, and instantiate copies such a tree, or a scene node, into place.
 */
#include "platform/scene/Scene.h"

#include <algorithm>

#include "platform/scene/Reflect.h"

namespace gb {
namespace {
Scene* gCurrent = nullptr;

// A function-local static is built on first use, so a reset can be registered even while other
// globals are still being initialised.
std::vector<std::function<void()>>& staticResets() {
  static std::vector<std::function<void()>> r;
  return r;
}

size_t countNodes(const Node& n) {
  size_t c = 1;
  for (auto& ch : n.children()) c += countNodes(*ch);
  return c;
}

}  // namespace

Scene::Scene(std::string name)
    : name_(std::move(name)), root_(std::make_unique<Node>("")), templates_(std::make_unique<Node>("")) {
  root_->scene_ = this;
  gCurrent = this;
}

Scene::~Scene() {
  // Tear down with full handling, children before parents, while statics still point here.
  while (root_->childCount() > 0) destroyNow(root_->child(root_->childCount() - 1));
  templates_.reset();
  // If another scene was constructed in the meantime, it has already taken gCurrent and stays
  // current.
  if (gCurrent == this) gCurrent = nullptr;
  for (auto& reset : staticResets()) reset();
}

Scene* Scene::current() { return gCurrent; }

void Scene::addStaticReset(std::function<void()> reset) { staticResets().push_back(std::move(reset)); }

Node* Scene::createNode(std::string name, Node* parent) {
  Node* p = parent ? parent : root_.get();
  return p->addChild(std::move(name));
}

Node* Scene::find(const std::string& path) const {
  if (path.empty() || path[0] != '/') return nullptr;
  Node* n = root_->find(path.substr(1));
  // The hidden root counts as not found, so a path cannot hand it out.
  return n == root_.get() ? nullptr : n;
}

Node* Scene::addTemplate(std::unique_ptr<Node> tree) {
  Node* raw = tree.get();
  raw->parent_ = templates_.get();
  raw->setSceneRecursive(nullptr);
  templates_->children_.push_back(std::move(tree));
  return raw;
}

Node* Scene::findTemplate(const std::string& name) const {
  for (auto& t : templates_->children())
    if (t->name() == name) return t.get();
  return nullptr;
}

size_t Scene::nodeCount() const { return countNodes(*root_) - 1; }

void Scene::destroy(Node* node) {
  if (!node || node->destroyPending_ || node == root_.get()) return;
  // teardown sets the same flag on a whole subtree, so a handler that destroys a node already
  // being torn down queues nothing.
  node->destroyPending_ = true;
  doomedNodes_.emplace_back(node);
}

void Scene::destroy(Component* c) {
  if (!c || c->removePending_ || c->destroyed_) return;
  c->removePending_ = true;
  Component::structureChanged();
  doomedComponents_.emplace_back(c);
}

void Scene::enabled(Component* c) {
  updatables_.push_back(c);
  // Enable, disable, enable before the first frame leaves the first needStart_ entry in place,
  // since disabled() clears only updatables_. The search keeps the second enable from adding
  // another.
  if (!c->started_ && std::find(needStart_.begin(), needStart_.end(), c) == needStart_.end())
    needStart_.push_back(c);
}

void Scene::disabled(Component* c) {
  auto it = std::find(updatables_.begin(), updatables_.end(), c);
  if (it == updatables_.end()) return;
  // Erasing during runUpdates would shift later entries under its index and skip one, so the slot
  // is nulled and runUpdates compacts the list afterwards.
  if (updating_) *it = nullptr;
  else updatables_.erase(it);
}

// Drops every raw pointer the frame lists hold to c. Start entries are nulled, not erased, because
// runStarts may be walking them; its final erase_if removes the nulls.
void Scene::forget(Component* c) {
  disabled(c);
  for (auto& s : needStart_)
    if (s == c) s = nullptr;
}

void Scene::runStarts() {
  // Index walk: a start may enable components that then start in this same phase.
  for (size_t i = 0; i < needStart_.size(); ++i) {
    Component* c = needStart_[i];
    // A component disabled before its first frame keeps waiting for its next enable.
    if (c && !c->started_ && !c->destroyed_ && c->enableCalled_) c->runStart();
  }
  std::erase_if(needStart_, [](Component* c) { return !c || c->started_; });
}

void Scene::runUpdates() {
  ++updating_;
  size_t n = updatables_.size();  // components enabled during this phase wait for the next frame
  for (size_t i = 0; i < n; ++i)
    if (Component* c = updatables_[i]; c && c->started_) c->runUpdate();
  --updating_;
  std::erase(updatables_, nullptr);
}

void Scene::teardown(Node& n) {
  n.destroyPending_ = true;
  // Recursing before the loop below makes descendants' components go first, with the last child
  // leading: 2, 1, 0.
  for (size_t i = n.children_.size(); i-- > 0;) teardown(*n.children_[i]);
  for (size_t i = 0; i < n.components_.size(); ++i) n.components_[i]->runDestroy();
}

void Scene::destroyNow(Node* node) {
  // Disable and destroy the subtree's components (children first), then drop the nodes.
  teardown(*node);
  Node* parent = node->parent_;
  if (!parent) return;
  auto& sib = parent->children_;
  auto it = std::find_if(sib.begin(), sib.end(), [node](auto& c) { return c.get() == node; });
  if (it != sib.end()) {
    // The node is moved out before its slot is erased, so it dies at the end of this block, when
    // the sibling list is already consistent.
    std::unique_ptr<Node> dead = std::move(*it);
    sib.erase(it);
    Node::noteChange();
  }
}

void Scene::sweepDestroyed() {
  // Destruction handlers may destroy more; keep going until nothing is left.
  for (int round = 0; round < 100 && (!doomedNodes_.empty() || !doomedComponents_.empty()); ++round) {
    // Taking the whole queue lets handlers append to a fresh one, which the next round picks up.
    // The cap of 100 rounds ends a chain of handlers that keep destroying new things.
    auto comps = std::move(doomedComponents_);
    doomedComponents_.clear();
    for (auto& ref : comps) {
      Component* c = ref.get();
      if (!c) continue;
      c->runDestroy();
      auto& list = c->node_->components_;
      std::erase_if(list, [c](auto& p) { return p.get() == c; });
      Node::noteChange();
    }
    auto nodes = std::move(doomedNodes_);
    doomedNodes_.clear();
    for (auto& ref : nodes)
      if (Node* n = ref.get()) destroyNow(n);
  }
}

}  // namespace gb

namespace gb {

Node* Scene::instantiate(const Node& source, Node* parent) {
  Node* p = parent ? parent : root_.get();
  CopyContext ctx;
  std::vector<std::pair<const Component*, Component*>> comps;
  // Build the copy detached from the scene so that nothing runs until every field is set.
  Node holder("");
  // Records each source node and component with its copy in ctx.map. Field copying waits until the
  // whole tree exists, so a reference to a later sibling can be mapped too.
  std::function<void(const Node&, Node&)> build = [&](const Node& src, Node& dstParent) {
    Node* n = dstParent.addChild(src.name());
    ctx.map[&src] = n;
    n->active_ = src.active_;
    n->rect_ = src.rect_;
    n->z_ = src.z_;
    n->euler_ = src.euler_;
    n->scale_ = src.scale_;
    for (auto& c : src.components_) {
      if (!c->type().create) throw Error("cannot copy a component of type " + c->type().name);
      auto copy = c->type().create();
      copy->node_ = n;
      ctx.map[c.get()] = copy.get();
      comps.emplace_back(c.get(), copy.get());
      n->components_.push_back(std::move(copy));
    }
    for (auto& ch : src.children_) build(*ch, *n);
  };
  build(source, holder);
  for (auto& [src, dst] : comps)
    for (auto* f : src->type().allFields())
      f->copy(static_cast<void*>(dst), static_cast<const void*>(src), ctx);

  std::unique_ptr<Node> tree = std::move(holder.children_.front());
  // Moving the tree out left a null slot in the holder.
  holder.children_.clear();
  Node* raw = tree.get();
  // Linking comes after the copy is complete, so a parent inside the source cannot make build walk
  // into its own output.
  raw->parent_ = p;
  p->children_.push_back(std::move(tree));
  raw->setSceneRecursive(p->scene_);
  if (raw->scene_ && raw->activeInHierarchy()) raw->activateTree();
  return raw;
}

}  // namespace gb
