#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Node.h"

namespace gb {

// The loaded scene: its nodes under a hidden root, its templates, and the lists the frame loop
// walks. One scene is current at a time; destroying it resets every static service.
class Scene {
 public:
  explicit Scene(std::string name);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  static Scene* current();

  const std::string& name() const { return name_; }
  Node& root() { return *root_; }
  Node* createNode(std::string name, Node* parent = nullptr);  // parent nullptr: a top node
  Node* find(const std::string& path) const;                   // "/A/B" from the root

  // Templates: stored node trees outside the scene; their components never run.
  Node* addTemplate(std::unique_ptr<Node> tree);  // keyed by the tree's name
  Node* findTemplate(const std::string& name) const;
  Node& templateRoot() { return *templates_; }
  // Copies a node tree (a template or a scene node) with its components' declared fields;
  // references inside the tree point into the copy. The copy goes under `parent` (a top node
  // when nullptr) with the source's local placement, and runs its handling at once if active.
  Node* instantiate(const Node& source, Node* parent);

  void destroy(Node* node);            // at the end of the frame
  void destroy(Component* component);  // at the end of the frame

  // Every component of type T (inactive ones too), scene first, then templates if asked.
  template <class T>
  std::vector<T*> findAll(bool includeTemplates = false) const {
    std::vector<T*> out;
    collect<T>(*root_, out);
    if (includeTemplates) collect<T>(*templates_, out);
    return out;
  }
  size_t nodeCount() const;  // scene nodes, templates excluded

  // Frame phases.
  void runStarts();
  void runUpdates();
  void sweepDestroyed();

  // Static services register a reset so that each scene starts them fresh.
  static void addStaticReset(std::function<void()> reset);

 private:
  friend class Component;
  friend class Node;
  template <class T>
  static void collect(const Node& n, std::vector<T*>& out) {
    for (auto& c : n.components())
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (auto& ch : n.children()) collect<T>(*ch, out);
  }
  void enabled(Component* c);
  void disabled(Component* c);
  void forget(Component* c);
  void destroyNow(Node* node);
  static void teardown(Node& n);

  std::string name_;
  std::unique_ptr<Node> root_, templates_;
  std::vector<Component*> updatables_, needStart_;
  int updating_ = 0;
  std::vector<Ref<Node>> doomedNodes_;
  std::vector<Ref<Component>> doomedComponents_;
};

}  // namespace gb
