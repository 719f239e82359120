/*
 * Keeps the node tree and works out world placement, rectangle size and activity on demand by
 * walking up the parents, so none of these can go stale in a cache. The node without a parent is a
 * hidden root, whose own placement is left out of those walks. Changes to placement and order
 * count up one version shared by all nodes, while changes of activity reach the components through
 * refreshEnabled, and only for nodes that belong to a scene.
 */
#include "platform/scene/Node.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Component.h"
#include "platform/scene/Scene.h"

namespace gb {

Node::Node(std::string name) : name_(std::move(name)) {}

// Components go before the children, so that a component's destructor still finds the child nodes
// alive.
Node::~Node() {
  components_.clear();
  children_.clear();
}

std::string Node::path() const {
  if (!parent_) return "";
  // The hidden root yields an empty path, which makes a top node "/A". Without a scene, the node
  // just below the root starts the path instead: "template:T", then "template:T/A" for its child.
  if (!scene_) {
    std::string p = parent_->parent_ ? parent_->path() + "/" + name_ : "template:" + name_;
    return p;
  }
  return parent_->path() + "/" + name_;
}

bool Node::activeInHierarchy() const {
  for (const Node* n = this; n; n = n->parent_)
    if (!n->active_) return false;
  return true;
}

void Node::setActive(bool active) {
  if (active == active_) return;
  // Compares activity through all ancestors, not the flag alone. Switching on a node below an
  // inactive parent only stores the flag; the parent's own activation reaches the node later.
  bool was = activeInHierarchy();
  active_ = active;
  noteChange();
  bool now = activeInHierarchy();
  if (!scene_ || was == now) return;
  if (now) activateTree();
  else deactivateTree();
}

void Node::activateTree() {
  // Indexes, not iterators: handlers may add components and children while we walk.
  for (size_t i = 0; i < components_.size(); ++i) {
    // A handler just run may have switched this node or an ancestor off. That call has already
    // walked the tree to disable it, so enabling must not go on.
    if (!activeInHierarchy()) return;
    components_[i]->refreshEnabled();
  }
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i]->activeInHierarchy()) children_[i]->activateTree();
}

void Node::deactivateTree() {
  for (size_t i = 0; i < components_.size(); ++i) components_[i]->refreshEnabled();
  // Tests the child's own flag, as the whole branch already reads as inactive in the hierarchy. A
  // child switched off by itself was inactive before, so nothing below it changes.
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i]->active_) children_[i]->deactivateTree();
}

Node* Node::parent() const {
  // The hidden scene and template roots are not parents as far as users are concerned.
  return parent_ && parent_->parent_ ? parent_ : nullptr;
}

Node* Node::addChild(std::string name) {
  auto n = std::make_unique<Node>(std::move(name));
  Node* raw = n.get();
  raw->parent_ = this;
  raw->scene_ = scene_;
  children_.push_back(std::move(n));
  noteChange();
  return raw;
}

void Node::setSceneRecursive(Scene* s) {
  scene_ = s;
  for (auto& c : children_) c->setSceneRecursive(s);
}

void Node::setParent(Node* parent, bool keepWorldPlacement) {
  // Null means the top level of the node's scene, so a template node, which has no scene, cannot
  // ask for it.
  if (!parent) {
    if (!scene_) throw Error("a template node needs a parent");
    parent = &scene_->root();
  }
  if (parent == parent_) return;
  // Runs before anything is changed. The walk starts at the new parent itself, so making a node
  // its own parent is refused too.
  for (Node* p = parent; p; p = p->parent_)
    if (p == this) throw Error("a node cannot become its own descendant");
  // World values must be read before the move, as they depend on the old ancestors.
  Vec3 world = worldPosition();
  float worldRot = worldRotation();
  Vec2 worldSc = worldScale();
  bool was = activeInHierarchy() && scene_;

  if (!parent_) throw Error("the scene and template roots cannot move");
  auto& sib = parent_->children_;
  auto it = std::find_if(sib.begin(), sib.end(), [this](auto& c) { return c.get() == this; });
  // Ownership is taken out of the slot first; erasing a slot that still owned the node would
  // destroy it in the middle of its own method.
  std::unique_ptr<Node> self = std::move(*it);
  sib.erase(it);
  parent_ = parent;
  parent->children_.push_back(std::move(self));
  Component::structureChanged();
  setSceneRecursive(parent->scene_);

  if (keepWorldPlacement) {
    Vec2 ps = parent->worldScale();
    euler_.z = worldRot - parent->worldRotation();
    // A world scale of 2 under a parent of world scale 4 becomes 0.5. Under a parent scale of 0 no
    // local value could restore it, so the old one stays.
    scale_.x = ps.x != 0 ? worldSc.x / ps.x : scale_.x;
    scale_.y = ps.y != 0 ? worldSc.y / ps.y : scale_.y;
    setWorldPosition(world);
  }
  bool now = activeInHierarchy() && scene_;
  if (now && !was) activateTree();
  else if (was && !now) deactivateTree();
}

int Node::siblingIndex() const {
  if (!parent_) return 0;
  auto& sib = parent_->children_;
  for (size_t i = 0; i < sib.size(); ++i)
    if (sib[i].get() == this) return int(i);
  return 0;
}

void Node::setSiblingIndex(int index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  int from = siblingIndex();
  // The index counts positions after the node is taken out: moving 0 to 2 in A, B, C gives B, C,
  // A. Out-of-range values go to the nearest end.
  index = std::clamp(index, 0, int(sib.size()) - 1);
  if (from == index) return;
  auto self = std::move(sib[from]);
  sib.erase(sib.begin() + from);
  sib.insert(sib.begin() + index, std::move(self));
  noteChange();
}

void Node::setAsLastSibling() { setSiblingIndex(int(parent_ ? parent_->children_.size() : 1) - 1); }

Node* Node::find(const std::string& relativePath) const {
  const Node* n = this;
  size_t pos = 0;
  while (n && pos <= relativePath.size()) {
    size_t next = relativePath.find('/', pos);
    std::string part = relativePath.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
    // Empty parts are skipped, so "/a//b" finds the same node as "a/b", and an empty path gives
    // this node. Among children of equal name the first wins.
    if (!part.empty()) {
      const Node* found = nullptr;
      for (auto& c : n->children_)
        if (c->name_ == part) {
          found = c.get();
          break;
        }
      n = found;
    }
    if (next == std::string::npos) break;
    pos = next + 1;
  }
  return const_cast<Node*>(n);
}

Scene* Node::scene() const { return scene_; }

Vec2 Node::rectSize() const {
  Vec2 parentSize = parent_ && parent_->parent_ ? parent_->rectSize() : Vec2{};
  // Anchors 0 and 1 in a parent 400 wide with a sizeDelta of -20 give 380. Equal anchors leave
  // sizeDelta alone, as does a top node, whose parent size counts as zero.
  return (rect_.anchorMax - rect_.anchorMin) * parentSize + rect_.sizeDelta;
}

Vec2 Node::rectLowerLeft() const { return rectSize() * rect_.pivot * -1.0f; }

Vec2 Node::anchorReference() const {
  if (!parent_ || !parent_->parent_) return {};
  Vec2 ps = parent_->rectSize();
  Vec2 lowerLeft = parent_->rectLowerLeft();
  Vec2 anchorMin = lowerLeft + rect_.anchorMin * ps, anchorMax = lowerLeft + rect_.anchorMax * ps;
  // In a parent 400 wide with a centred pivot, anchors 0 and 1 lie at -200 and 200; an own pivot
  // of 0.25 then gives -100.
  return anchorMin + (anchorMax - anchorMin) * rect_.pivot;
}

Vec3 Node::localPosition() const {
  Vec2 p = anchorReference() + rect_.anchoredPosition;
  return {p.x, p.y, z_};
}

void Node::setLocalPosition(Vec3 p) {
  // Only the distance from the anchor reference is stored, so resizing the parent later can move
  // the node's local position.
  Vec2 anchored = Vec2{p.x, p.y} - anchorReference();
  if (anchored == rect_.anchoredPosition && p.z == z_) return;
  rect_.anchoredPosition = anchored;
  z_ = p.z;
  noteChange();
}

Affine2 Node::localToWorld() const {
  Vec3 lp = localPosition();
  Affine2 local = Affine2::trs({lp.x, lp.y}, euler_.z, {scale_.x, scale_.y});
  if (!parent_ || !parent_->parent_) return local;
  return parent_->localToWorld() * local;
}

Vec3 Node::worldPosition() const {
  Vec2 p = localToWorld().apply({0, 0});
  float z = 0;
  // Depth is a plain sum over the ancestors, untouched by their scale and rotation;
  // setWorldPosition relies on this when it subtracts the parent's.
  for (const Node* n = this; n && n->parent_; n = n->parent_) z += n->z_;
  return {p.x, p.y, z};
}

void Node::setWorldPosition(Vec3 p) {
  Vec2 local{p.x, p.y};
  float parentZ = 0;
  if (parent_ && parent_->parent_) {
    local = parent_->localToWorld().inverse().apply(local);
    parentZ = parent_->worldPosition().z;
  }
  setLocalPosition({local.x, local.y, p.z - parentZ});
}

float Node::worldRotation() const {
  float r = 0;
  // The sum is not wrapped: 300 and 100 degrees give 400.
  for (const Node* n = this; n && n->parent_; n = n->parent_) r += n->euler_.z;
  return r;
}

Vec2 Node::worldScale() const {
  Vec2 s{1, 1};
  for (const Node* n = this; n && n->parent_; n = n->parent_) s = s * Vec2{n->scale_.x, n->scale_.y};
  return s;
}

Vec2 Node::offsetMin() const { return rect_.anchoredPosition - rect_.sizeDelta * rect_.pivot; }
Vec2 Node::offsetMax() const { return rect_.anchoredPosition + rect_.sizeDelta * (Vec2{1, 1} - rect_.pivot); }

void Node::setOffsets(Vec2 min, Vec2 max) {
  RectTransform r = rect_;
  r.sizeDelta = max - min;
  // Inverts offsetMin and offsetMax: 10 and 110 with pivot 0.5 give size 100 and position 60, and
  // 60 - 50 is 10 again.
  r.anchoredPosition = min + r.sizeDelta * r.pivot;
  setRect(r);
}

void Node::setRect(const RectTransform& r) {
  if (r == rect_) return;
  rect_ = r;
  noteChange();
}

Component* Node::attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  // The owner must be set before refreshEnabled runs the creation handling. On an inactive node
  // that handling waits for activateTree.
  raw->node_ = this;
  components_.push_back(std::move(c));
  Component::structureChanged();
  if (scene_ && activeInHierarchy()) raw->refreshEnabled();
  return raw;
}

bool Node::isRemoved(const Component* c) { return c->removePending_ || c->destroyed_; }

}  // namespace gb
