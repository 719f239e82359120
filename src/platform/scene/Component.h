#pragma once
#include <cstdint>

#include "platform/rx/Subscription.h"
#include "platform/scene/Node.h"

namespace gb {

class TypeInfo;

// A behaviour attached to a node. The framework calls its handling in this order: creation
// (once, when its node is first active in the hierarchy), enable (each time it becomes active
// and enabled), start (once, before its first per-frame handling), per frame, disable, and
// destruction (at the end of the frame in which it was destroyed).
class Component : public Object {
 public:
  ~Component() override;

  virtual const TypeInfo& type() const;
  static const TypeInfo& staticType();

  Node& node() const { return *node_; }
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool isActiveAndEnabled() const;
  bool created() const { return created_; }
  bool removed() const { return removePending_ || destroyed_; }  // destroyed or about to be
  template <class T>
  T* getComponent() const { return node_->getComponent<T>(); }

  void destroySelf();  // removes this component at the end of the frame

  // Changes whenever a component is attached, enabled, disabled or marked for removal, or a node
  // moves to another parent: what is cached from a walk of the components above a node holds
  // while this stays the same.
  static uint64_t structureVersion() { return structureVersion_; }

  // Subscriptions that end with this component, or at its next disabling.
  void bindToLifetime(Subscription s) { lifetime_.add(std::move(s)); }
  void bindUntilDisable(Subscription s) { untilDisable_.add(std::move(s)); }

 protected:
  virtual void onCreate() {}
  virtual void onEnable() {}
  virtual void onStart() {}
  virtual void onUpdate() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}

 private:
  friend class Node;
  friend class Scene;
  static void structureChanged() {
    ++structureVersion_;
    Node::noteChange();
  }
  static inline uint64_t structureVersion_ = 0;
  void runCreate();
  void runEnable();
  void runDisable();
  void runStart();
  void runUpdate();
  void runDestroy();
  void refreshEnabled();  // brings the enable state in line with the node and the flag

  Node* node_ = nullptr;
  bool enabled_ = true;
  bool created_ = false, enableCalled_ = false, started_ = false;
  bool removePending_ = false, destroyed_ = false;
  SubscriptionBag lifetime_, untilDisable_;
};

}  // namespace gb
