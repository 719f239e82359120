/*
 * Turns a selector string into one scene node. resolveSelector cuts the string at its slashes into
 * an optional head and a list of steps; resolveHead maps an @ or ~ head to a starting node through
 * reflection, while a plain path starts at the scene root. The steps then move down one child at a
 * time. A part that matches nothing ends in an Error, so resolveSelector does not return null,
 * whereas findFirstComponent does when it finds nothing.
 */
#include "platform/driver/Selector.h"

#include <functional>

#include "platform/scene/Reflect.h"

namespace gb {
namespace {

// Visits a node before its children. The visitor returns true to stop, and that true is passed up
// through each level so that no later sibling is looked at.
template <class F>
bool walk(Node& n, F&& visit) {
  if (visit(n)) return true;
  for (auto& c : n.children())
    if (walk(*c, visit)) return true;
  return false;
}

Node* nodeFromSavedRef(Scene& scene, const Value& v) {
  return v.isString() ? scene.find(v.asString()) : nullptr;
}

// Does a saved field value bind `handler` ("Type.name")?
bool bindsHandler(const Value& v, const std::string& handler) {
  // An object is judged by its own "handler" entry alone. Only arrays are searched deeper, so a
  // list of bindings matches as soon as one entry does.
  if (v.isObject()) {
    const Value* h = v.find("handler");
    return h && h->isString() && h->asString() == handler;
  }
  if (v.isArray())
    for (auto& e : v.asArray())
      if (bindsHandler(e, handler)) return true;
  return false;
}

Node* resolveHead(Scene& scene, const std::string& head, const std::string& sel) {
  if (head[0] == '@') {
    std::string spec = head.substr(1);
    // Without a dot, find gives npos and the whole spec becomes the type. The size comparison
    // below relies on this to tell @Type from @Type.field.
    std::string type = spec.substr(0, spec.find('.'));
    Component* c = findFirstComponent(scene, type);
    if (!c) throw Error("selector " + sel + ": no component of type " + type);
    if (spec.size() == type.size()) return &c->node();
    std::string field = spec.substr(type.size() + 1);
    int index = -1;
    // For "pages[2]", lb is 5 and rb is 7, the last character, so index becomes 2 and field is cut
    // to "pages". Text after the bracket is refused.
    if (auto lb = field.find('['); lb != std::string::npos) {
      auto rb = field.find(']', lb);
      if (rb == std::string::npos || rb != field.size() - 1) throw Error("selector " + sel + ": unclosed [");
      try {
        index = std::stoi(field.substr(lb + 1, rb - lb - 1));
      } catch (const std::exception&) {
        throw Error("selector " + sel + ": bad index");
      }
      field = field.substr(0, lb);
    }
    const FieldInfo* f = c->type().field(field);
    if (!f) throw Error("selector " + sel + ": " + type + " has no field " + field);
    Value v = f->save(static_cast<const void*>(c));
    if (index >= 0) {
      if (!v.isArray()) throw Error("selector " + sel + ": " + type + "." + field + " is not a list");
      if (index >= int(v.asArray().size()))
        throw Error("selector " + sel + ": " + type + "." + field + " has " + std::to_string(v.asArray().size()) + " entries");
      v = v.asArray()[size_t(index)];
    }
    // References are followed through their saved form: a string handed to scene.find. A saved
    // value of another kind counts as no node.
    Node* n = nodeFromSavedRef(scene, v);
    if (!n) throw Error("selector " + sel + ": " + type + "." + field + " refers to no scene node");
    return n;
  }
  if (head[0] == '~') {
    std::string handler = head.substr(1);
    Node* found = nullptr;
    walk(scene.root(), [&](Node& n) {
      for (auto& c : n.components())
        for (auto* f : c->type().allFields())
          if (bindsHandler(f->save(static_cast<const void*>(c.get())), handler)) {
            found = &n;
            return true;
          }
      return false;
    });
    if (!found) throw Error("selector " + sel + ": nothing is bound to " + handler);
    return found;
  }
  throw Error("selector " + sel + ": starts with /, @ or ~");
}

}  // namespace

Component* findFirstComponent(Scene& scene, const std::string& typeName) {
  // An unknown type name gives null, just like a known type without a component in the scene.
  const TypeInfo* t = TypeRegistry::find(typeName);
  if (!t) return nullptr;
  Component* found = nullptr;
  walk(scene.root(), [&](Node& n) {
    for (auto& c : n.components())
      if (c->type().isA(*t) && !c->removed()) {
        found = c.get();
        return true;
      }
    return false;
  });
  return found;
}

Node* resolveSelector(Scene& scene, const std::string& sel) {
  if (sel.empty()) throw Error("empty selector");
  // Split into a head (absent for plain paths) and descending steps.
  std::vector<std::string> steps;
  std::string head;
  size_t pos = 0;
  // "@Menu/Panel/#0" gives the head "@Menu" and the steps "Panel" and "#0"; "/A/B" has no head and
  // the steps "A" and "B".
  if (sel[0] != '/') {
    pos = sel.find('/');
    head = sel.substr(0, pos);
    if (pos == std::string::npos) pos = sel.size();
  }
  // Here pos stands on a slash. A trailing slash therefore yields an empty last step, which the
  // loop below rejects.
  while (pos < sel.size()) {
    size_t next = sel.find('/', pos + 1);
    steps.push_back(sel.substr(pos + 1, next == std::string::npos ? std::string::npos : next - pos - 1));
    pos = next == std::string::npos ? sel.size() : next;
  }
  Node* n = head.empty() ? &scene.root() : resolveHead(scene, head, sel);
  for (auto& step : steps) {
    if (step.empty()) throw Error("selector " + sel + ": empty step");
    Node* next = nullptr;
    if (step[0] == '#') {
      // Text that is not a number leaves i at -1, so next stays null and the shared "no child"
      // error reports it.
      int i = -1;
      try {
        i = std::stoi(step.substr(1));
      } catch (const std::exception&) {
      }
      if (i >= 0) next = n->child(size_t(i));
    } else {
      for (auto& c : n->children())
        if (c->name() == step) {
          next = c.get();
          break;
        }
    }
    if (!next) throw Error("selector " + sel + ": no child \"" + step + "\" under " + (n == &scene.root() ? "/" : n->path()));
    n = next;
  }
  // Reached when a head without steps resolves to the root itself; a bare "/" has already failed
  // on its empty step.
  if (n == &scene.root()) throw Error("selector " + sel + " names the scene root");
  return n;
}

}  // namespace gb
