/*
 * Takes a component through creation, enabling, start, updates and destruction. refreshEnabled()
 * compares the wanted state with what has already run and calls the missing handlers. The state
 * flags are set before each handler, so a handler that changes the state again does not run twice
 * for one change.
 */
#include "platform/scene/Component.h"

#include <exception>
#include <string>

#include "platform/device/Log.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Scene.h"

namespace gb {
namespace {

// Turns a handler's std::exception into a log line, so that the lifecycle goes on after it.
template <class F>
void guarded(const Component& c, const char* phase, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::error(std::string(c.type().name) + " " + phase + " on " + c.node().path() + " failed: " + e.what());
  }
}

}  // namespace

Component::~Component() = default;

const TypeInfo& Component::type() const { return staticType(); }

const TypeInfo& Component::staticType() {
  static TypeInfo info = [] {
    TypeInfo t;
    t.name = "Component";
    TypeBuilder<Component> b(t.fields, &t.handlers);
    b.field("enabled", &Component::enabled_);
    return t;
  }();
  return info;
}

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  structureChanged();
  refreshEnabled();
}

// Already true inside onEnable() and already false inside onDisable().
bool Component::isActiveAndEnabled() const { return enableCalled_; }

void Component::destroySelf() {
  if (Scene* s = node_->scene()) s->destroy(this);
}

void Component::refreshEnabled() {
  if (destroyed_) return;
  bool nodeActive = node_->scene() && node_->activeInHierarchy() && !node_->destroyPending_;
  if (nodeActive && !created_) runCreate();
  // Worked out after creation, since onCreate() may have disabled or removed the component. A
  // disabled component on an active node is created but not enabled.
  bool should = node_->scene() && node_->activeInHierarchy() && enabled_ && created_ && !destroyed_ &&
                !removePending_;
  if (should && !enableCalled_) runEnable();
  else if (!should && enableCalled_) runDisable();
}

void Component::runCreate() {
  created_ = true;
  guarded(*this, "creation", [&] { onCreate(); });
}

void Component::runEnable() {
  enableCalled_ = true;
  structureChanged();
  node_->scene()->enabled(this);
  guarded(*this, "enable", [&] { onEnable(); });
}

void Component::runDisable() {
  enableCalled_ = false;
  structureChanged();
  if (Scene* s = node_->scene()) s->disabled(this);
  // Ended before onDisable(), so these subscriptions deliver nothing while it runs.
  untilDisable_.clear();
  guarded(*this, "disable", [&] { onDisable(); });
}

void Component::runStart() {
  started_ = true;
  guarded(*this, "start", [&] { onStart(); });
}

void Component::runUpdate() {
  guarded(*this, "per-frame handling", [&] { onUpdate(); });
}

void Component::runDestroy() {
  if (destroyed_) return;
  if (enableCalled_) runDisable();
  destroyed_ = true;
  if (created_) guarded(*this, "destruction", [&] { onDestroy(); });
  lifetime_.clear();
  // Cleared again for subscriptions bound during onDisable() or onDestroy().
  untilDisable_.clear();
  if (Scene* s = node_->scene()) s->forget(this);
}

}  // namespace gb
