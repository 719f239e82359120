#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Vec.h"
#include "platform/scene/Object.h"

namespace gb {

class Component;
class Scene;

// The placement of an interface element inside its parent's rectangle.
struct RectTransform {
  Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};  // fractions of the parent's rectangle
  Vec2 pivot{0.5f, 0.5f};                             // fractions of the own rectangle
  Vec2 anchoredPosition;                              // pivot offset from the anchor point, units
  Vec2 sizeDelta{100, 100};                           // size beyond the anchors' span, units
  friend bool operator==(const RectTransform&, const RectTransform&) = default;
};

// A scene node: name, active flag, placement, parent, ordered children and components. Nodes
// own their children and components; the scene owns the top nodes. Destroying takes effect at
// the end of the frame.
class Node : public Object {
 public:
  explicit Node(std::string name = "Node");
  ~Node() override;

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  std::string path() const;  // "/A/B/C" from the scene root; "template:T/..." for template nodes

  // Activity. Activating runs creation and enable handling at once, inside this call.
  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void setActive(bool active);

  // Hierarchy.
  Node* parent() const;  // nullptr for the top nodes
  size_t childCount() const { return children_.size(); }
  Node* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  Node* addChild(std::string name);  // a new inactive-free child: active, placed at the end
  void setParent(Node* parent, bool keepWorldPlacement = true);
  int siblingIndex() const;
  void setSiblingIndex(int index);
  void setAsLastSibling();
  Node* find(const std::string& relativePath) const;  // "a/b" by names below this node
  Scene* scene() const;                               // nullptr for template nodes
  bool isTemplate() const { return scene() == nullptr; }

  // Placement. Rotation is in degrees; the interface turns about z.
  Vec3 localPosition() const;
  void setLocalPosition(Vec3 p);
  Vec3 localEuler() const { return euler_; }
  void setLocalEuler(Vec3 e) {
    if (e == euler_) return;
    euler_ = e;
    noteChange();
  }
  Vec3 localScale() const { return scale_; }
  void setLocalScale(Vec3 s) {
    if (s == scale_) return;
    scale_ = s;
    noteChange();
  }
  Vec3 worldPosition() const;
  void setWorldPosition(Vec3 p);
  float worldRotation() const;  // degrees about z
  Vec2 worldScale() const;
  Affine2 localToWorld() const;  // own space (origin at the pivot) to world (screen pixels for the UI)

  // The interface rectangle. Every node has one; plain nodes keep the default.
  RectTransform& rect() {  // a change is noted: read through the const one
    noteChange();
    return rect_;
  }
  const RectTransform& rect() const { return rect_; }
  Vec2 rectSize() const;              // in own units
  Vec2 rectLowerLeft() const;         // own space: lower-left corner relative to the pivot
  void setAnchoredPosition(Vec2 p) {
    if (p == rect_.anchoredPosition) return;
    rect_.anchoredPosition = p;
    noteChange();
  }
  void setSizeDelta(Vec2 s) {
    if (s == rect_.sizeDelta) return;
    rect_.sizeDelta = s;
    noteChange();
  }
  void setRect(const RectTransform& r);  // the whole placement at once
  Vec2 offsetMin() const;  // lower-left corner offset from the anchored box
  Vec2 offsetMax() const;  // upper-right corner offset from the anchored box
  void setOffsets(Vec2 min, Vec2 max);

  // Components.
  template <class T, class... Args>
  T* addComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    attach(std::move(c));
    return raw;
  }
  Component* attach(std::unique_ptr<Component> c);  // creation handling runs now when active
  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !isRemoved(c.get())) return t;
    return nullptr;
  }
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = getComponent<T>()) return t;
    for (auto& ch : children_)
      if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  const std::vector<std::unique_ptr<Node>>& children() const { return children_; }

  bool destroyPending() const { return destroyPending_; }

  // Counts the changes to what scenes show: placement, hierarchy, activity, components, and the
  // looks that the components' setters change. What is made from a scene (its layout, its draw
  // list) holds while this stands still; a setter that changes a look calls noteChange.
  static uint64_t changeVersion() { return changeVersion_; }
  static void noteChange() { ++changeVersion_; }

 private:
  friend class Scene;
  friend class Component;
  friend class SceneLoader;
  static bool isRemoved(const Component* c);
  Vec2 anchorReference() const;  // parent space: where the anchored position is measured from
  void activateTree();
  void deactivateTree();
  void setSceneRecursive(Scene* s);

  std::string name_;
  bool active_ = true;
  bool destroyPending_ = false;
  Node* parent_ = nullptr;
  Scene* scene_ = nullptr;
  float z_ = 0;
  Vec3 euler_{}, scale_{1, 1, 1};
  RectTransform rect_;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  static inline uint64_t changeVersion_ = 0;
};

}  // namespace gb
