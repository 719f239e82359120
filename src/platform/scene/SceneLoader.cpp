/*
 * Turns a JSON scene description into a live scene in separate passes. Loader first builds nodes
 * and components for the templates and then for the scene, only noting which fields each component
 * still needs. With all trees in place it loads those fields, resolving paths and template names
 * through a context for each tree, and refuses templates that copy themselves in a cycle. Only
 * then does adopt link the finished nodes under the scene root and activate them. Errors are
 * rethrown with the file, node path and field where known.
 */
#include "platform/scene/SceneLoader.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <vector>

#include "platform/scene/Reflect.h"

namespace gb {
namespace {

// One component whose fields are still to be loaded. The description points into a parsed
// document, so that document must stay alive and unmoved until applyFields has run.
struct PendingFields {
  Component* component;
  const Value* description;
  std::string nodePath;
};

// Resolves "/A/B" inside one tree being built; `top` holds the tree's top nodes as children.
class TreeContext : public LoadContext {
 public:
  TreeContext(Node& top, Scene& scene) : top_(top), scene_(scene) {}
  Node* resolveNode(const std::string& path) override {
    if (path.empty() || path[0] != '/') fail("a node path starts with \"/\", found \"" + path + "\"");
    Node* n = top_.find(path.substr(1));
    // The path "/" would name the holder itself, which is not part of the scene, so it resolves to
    // nothing.
    return n == &top_ ? nullptr : n;
  }
  Node* resolveTemplate(const std::string& name) override { return scene_.findTemplate(name); }

 private:
  Node& top_;
  Scene& scene_;
};

// Bounds the recursion in build. Top nodes are at depth 0, so depths 0 to 63 are accepted and a
// node at depth 64 is refused.
constexpr int kMaxNodeDepth = 64;  // levels of children; the app's scene uses about a dozen

// Serves a single load: an error leaves the depth counters raised, and included_ must outlive
// every pending field that points into it.
class Loader {
 public:
  Loader(std::string file, std::filesystem::path baseDir) : file_(std::move(file)), baseDir_(std::move(baseDir)) {}

  std::unique_ptr<Scene> load(const Value& doc) {
    if (!doc.isObject()) fail("", "the scene file must hold one JSON object");
    for (auto& [key, _] : doc.asObject())
      if (key != "name" && key != "templates" && key != "templateFiles" && key != "nodes")
        fail("", "unknown key \"" + key + "\"");
    const Value* name = doc.find("name");
    if (!name || !name->isString() || name->asString().empty()) fail("", "the scene needs a \"name\" text");
    auto scene = std::make_unique<Scene>(name->asString());

    // Templates first: the scene's fields may name them. They live off-scene, so nothing runs.
    std::vector<Value> templateDocs;
    if (const Value* files = doc.find("templateFiles")) {
      if (!files->isArray()) fail("", "\"templateFiles\" must be a list of file names");
      for (auto& f : files->asArray()) {
        if (!f.isString()) fail("", "\"templateFiles\" must be a list of file names");
        templateDocs.push_back(readTemplateFile(f.asString()));
      }
    }
    if (const Value* t = doc.find("templates")) templateDocs.push_back(*t);
    std::vector<std::pair<Node*, std::vector<PendingFields>>> templates;
    for (auto& td : templateDocs) {
      if (!td.isObject()) fail("", "\"templates\" must be an object of name → node");
      for (auto& [tname, tnode] : td.asObject()) {
        // build adds each template to the template root at once, so this catches duplicates across
        // files as well as between a file and the inline "templates".
        if (scene->findTemplate(tname)) fail("template:" + tname, "a second template of this name");
        std::vector<PendingFields> pending;
        Node* n = build(tnode, scene->templateRoot(), "template:", pending);
        // The key wins over the node's own "name": {"Box": {"name": "Tile", ...}} is found as
        // "Box". TemplateTree also compares paths with this name, so it must be set before fields
        // are applied.
        n->setName(tname);
        templates.emplace_back(n, std::move(pending));
      }
    }
    // The scene's own nodes are built off-scene and moved in only once every field is set.
    Node holder("");
    std::vector<PendingFields> pending;
    if (const Value* nodes = doc.find("nodes")) {
      if (!nodes->isArray()) fail("", "\"nodes\" must be a list");
      for (auto& nd : nodes->asArray()) build(nd, holder, "", pending);
    }
    TemplateUses uses;  // in the order the templates were read, so a report names the same cycle everywhere
    // Runs once all templates exist, so a template's field may name one that was read later.
    for (auto& [root, p] : templates) {
      TemplateTree ctx(*root, *scene);
      applyFields(p, ctx);
      uses.emplace_back(root, std::move(ctx.uses));
    }
    refuseTemplateCycles(uses);
    TreeContext sceneCtx(holder, *scene);
    applyFields(pending, sceneCtx);
    // The first step that can run component handling. An error before it discards the scene with
    // none of its nodes activated.
    SceneLoader::adopt(holder, *scene);
    return scene;
  }

 private:
  // Each template resolves paths from the template root's own name: "/Name/child".
  struct TemplateTree : LoadContext {
    TemplateTree(Node& root, Scene& scene) : root_(root), scene_(scene) {}
    // For a root named "Box", "/Box/Lid" splits into "Box" and "Lid" and looks up "Lid" below the
    // root. "/Box" alone gives the root itself, and "/Other/Lid" gives null because a template
    // cannot reach outside its own tree.
    Node* resolveNode(const std::string& path) override {
      if (path.empty() || path[0] != '/') fail("a node path starts with \"/\", found \"" + path + "\"");
      std::string rest = path.substr(1);
      std::string first = rest.substr(0, rest.find('/'));
      if (first != root_.name()) return nullptr;
      if (rest.size() == first.size()) return &root_;
      return root_.find(rest.substr(first.size() + 1));
    }
    Node* resolveTemplate(const std::string& name) override {
      Node* t = scene_.findTemplate(name);
      // Every template lookup made while loading fields becomes an edge for refuseTemplateCycles.
      // Repeats do no harm there, as a finished template is not visited again.
      if (t) uses.push_back(t);
      return t;
    }
    Node& root_;
    Scene& scene_;
    std::vector<Node*> uses;  // the templates that this one's fields name
  };

  using TemplateUses = std::vector<std::pair<Node*, std::vector<Node*>>>;

  // A template whose copies make copies of it again would grow without end once one is made.
  void refuseTemplateCycles(const TemplateUses& uses) const {
    enum class Mark { Open, Done };
    std::map<Node*, Mark> marks;
    std::vector<Node*> trail;
    std::function<void(Node*)> visit = [&](Node* t) {
      marks[t] = Mark::Open;
      trail.push_back(t);
      if (auto it = std::find_if(uses.begin(), uses.end(), [t](auto& u) { return u.first == t; }); it != uses.end())
        for (Node* next : it->second) {
          auto m = marks.find(next);
          if (m == marks.end()) {
            visit(next);
          } else if (m->second == Mark::Open) {
            std::string cycle;
            // Starts at the repeated template, leaving out whatever led to it. With the trail X,
            // A, B and B naming A, the message shows "A" → "B" → "A". A template that names itself
            // gives "A" → "A".
            for (auto at = std::find(trail.begin(), trail.end(), next); at != trail.end(); ++at)
              cycle += "\"" + (*at)->name() + "\" → ";
            fail("template:" + next->name(), "the template makes copies of itself (" + cycle + "\"" + next->name() + "\")");
          }
        }
      trail.pop_back();
      marks[t] = Mark::Done;
    };
    for (auto& [t, _] : uses)
      if (!marks.contains(t)) visit(t);
  }

  // Joins the parts that are present, as in "main.json: /Canvas/Menu: rect.pos: message". It never
  // returns, so callers use a pointer right after checking it without an else branch.
  [[noreturn]] void fail(const std::string& nodePath, const std::string& msg, const std::string& field = "") const {
    std::string where = file_;
    if (!nodePath.empty()) where += ": " + nodePath;
    if (!field.empty()) where += ": " + field;
    throw Error(where + ": " + msg);
  }

  // Reads and parses one file named by "templateFiles" or by an "include". Both are taken relative
  // to baseDir_, even when the include sits in a file in a subfolder.
  Value readTemplateFile(const std::string& rel) {
    // Like the resource store: the scene's files lie in its folder, never above or outside it.
    std::filesystem::path relPath(rel);
    bool outside = rel.empty() || relPath.is_absolute() || relPath.has_root_name();
    // Any ".." part is refused, even where the path would end up inside again, as in
    // "a/../b.json".
    for (auto& part : relPath) outside = outside || part == "..";
    if (outside) fail("", "\"" + oneLine(rel) + "\" is not a file name inside the scene folder");
    std::filesystem::path p = baseDir_ / relPath;
    std::ifstream in(p, std::ios::binary);
    if (!in) fail("", "cannot read the file \"" + oneLine(rel) + "\"");
    std::stringstream ss;
    ss << in.rdbuf();
    try {
      return parseJson(ss.str());
    } catch (const Error& e) {
      // The parser knows nothing of files, so its message gets the name of the inner file here,
      // and fail puts the scene file in front.
      fail("", std::string(rel) + ": " + e.what());
    }
  }

  // Adds the node path and field name to an error from loadFloats. Callers pass the address of a
  // vector's x and a count, so the vector types must keep their floats adjacent and in order.
  void vec(const Value& v, float* out, int n, const std::string& path, const char* field) {
    try {
      loadFloats(out, n, v);
    } catch (const Error& e) {
      fail(path, e.what(), field);
    }
  }

  // Adds one described node and its subtree under parent and returns it. Placement is set at once,
  // while component fields go to pending, since they may refer to nodes not built yet.
  Node* build(const Value& d, Node& parent, const std::string& parentPath, std::vector<PendingFields>& pending) {
    if (!d.isObject()) fail(parentPath, "a node must be an object");
    if (const Value* inc = d.find("include")) {
      // A subtree kept in a file of its own, so that each screen's content has its own file.
      if (d.asObject().size() != 1 || !inc->isString()) fail(parentPath, "an include is {\"include\": \"file.json\"} alone");
      // Counts includes inside includes, not their total, as it drops again after each subtree.
      // Sixteen levels pass and the seventeenth fails, which also stops a file that includes
      // itself.
      if (++includeDepth_ > 16) fail(parentPath, "includes nest too deep");
      // Each value has its own allocation, so nested includes can grow the vector without moving a
      // value that is still being read or pointed to.
      included_.push_back(std::make_unique<Value>(readTemplateFile(inc->asString())));
      Node* n = build(*included_.back(), parent, parentPath, pending);
      --includeDepth_;
      return n;
    }
    const Value* name = d.find("name");
    if (!name || !name->isString()) fail(parentPath, "a node needs a \"name\" text");
    if (nodeDepth_ >= kMaxNodeDepth)
      fail(parentPath, "nodes nest more than " + std::to_string(kMaxNodeDepth) + " levels deep");
    std::string path = parentPath + "/" + name->asString();
    // Avoids a slash after the prefix: a template's top node is "template:Box" and its child
    // "template:Box/Lid". Scene nodes start from an empty parent path and become "/Canvas", then
    // "/Canvas/Menu".
    if (parentPath == "template:") path = "template:" + name->asString();
    Node* n = parent.addChild(name->asString());
    for (auto& [key, v] : d.asObject()) {
      if (key == "name") continue;
      if (key == "active") {
        if (!v.isBool()) fail(path, "expected true or false", "active");
        n->setActive(v.asBool());
      } else if (key == "position") {
        Vec3 p;
        vec(v, &p.x, 3, path, "position");
        n->setLocalPosition(p);
      } else if (key == "rotation") {
        Vec3 e;
        vec(v, &e.x, 3, path, "rotation");
        n->setLocalEuler(e);
      } else if (key == "scale") {
        Vec3 s;
        vec(v, &s.x, 3, path, "scale");
        n->setLocalScale(s);
      } else if (key == "rect") {
        loadRect(v, *n, path);
      } else if (key == "components") {
        if (!v.isArray()) fail(path, "expected a list", "components");
        for (auto& cd : v.asArray()) addComponent(cd, *n, path, pending);
      } else if (key == "children") {
        // Only the kind is checked here. The children are built after this loop, so the node's own
        // components come before theirs in pending wherever the key stands.
        if (!v.isArray()) fail(path, "expected a list", "children");
      } else {
        fail(path, "unknown key \"" + key + "\"");
      }
    }
    if (const Value* ch = d.find("children")) {
      ++nodeDepth_;
      for (auto& c : ch->asArray()) build(c, *n, path, pending);
      --nodeDepth_;
    }
    return n;
  }

  void loadRect(const Value& v, Node& n, const std::string& path) {
    if (!v.isObject()) fail(path, "expected an object", "rect");
    auto& r = n.rect();
    Vec2 offMin, offMax;
    // Offsets are held back until every key is read, so the anchors and pivot are already in place
    // when setOffsets runs, whatever the key order. With neither offset given, the call is
    // skipped.
    bool offsets = false;
    for (auto& [key, val] : v.asObject()) {
      std::string field = "rect." + key;
      if (key == "anchorMin") vec(val, &r.anchorMin.x, 2, path, field.c_str());
      else if (key == "anchorMax") vec(val, &r.anchorMax.x, 2, path, field.c_str());
      else if (key == "anchors") {  // [minX, minY, maxX, maxY]
        float a[4];
        vec(val, a, 4, path, field.c_str());
        // For example [0, 0, 0.5, 1] gives anchorMin {0, 0} and anchorMax {0.5, 1}.
        r.anchorMin = {a[0], a[1]};
        r.anchorMax = {a[2], a[3]};
      } else if (key == "pivot") vec(val, &r.pivot.x, 2, path, field.c_str());
      else if (key == "pos") vec(val, &r.anchoredPosition.x, 2, path, field.c_str());
      else if (key == "size") vec(val, &r.sizeDelta.x, 2, path, field.c_str());
      else if (key == "offsetMin") { vec(val, &offMin.x, 2, path, field.c_str()); offsets = true; }
      else if (key == "offsetMax") { vec(val, &offMax.x, 2, path, field.c_str()); offsets = true; }
      else fail(path, "unknown key \"" + key + "\"", "rect");
    }
    if (offsets) n.setOffsets(offMin, offMax);
  }

  void addComponent(const Value& cd, Node& n, const std::string& path, std::vector<PendingFields>& pending) {
    if (!cd.isObject()) fail(path, "a component must be an object");
    const Value* type = cd.find("type");
    if (!type || !type->isString()) fail(path, "a component needs a \"type\"");
    const TypeInfo* t = TypeRegistry::find(type->asString());
    if (!t) fail(path, "unknown component type \"" + type->asString() + "\"");
    if (!t->create) fail(path, "the type \"" + t->name + "\" cannot be placed on a node");
    // Every key is checked against the type here, which is what lets applyFields use the result of
    // t.field(key) without a null test.
    for (auto& [key, _] : cd.asObject())
      if (key != "type" && !t->field(key)) fail(path, "unknown field", t->name + "." + key);
    Component* c = n.attach(t->create());  // the node is off-scene: nothing runs yet
    pending.push_back({c, &cd, path});
  }

  // Second pass over the components of one tree, in the order build met them. The context decides
  // what a path means: the scene's top nodes or a single template.
  void applyFields(const std::vector<PendingFields>& pending, LoadContext& ctx) {
    for (auto& p : pending) {
      const TypeInfo& t = p.component->type();
      for (auto& [key, v] : p.description->asObject()) {
        if (key == "type") continue;
        try {
          // The void pointer is made from a Component*, as in Scene::instantiate, so field code
          // has to cast it back to Component before going to the concrete type.
          t.field(key)->load(static_cast<void*>(p.component), v, ctx);
        } catch (const Error& e) {
          fail(p.nodePath, e.what(), t.name + "." + key);
        }
      }
    }
  }

  std::string file_;
  std::filesystem::path baseDir_;
  std::vector<std::unique_ptr<Value>> included_;  // kept alive: pending fields point into them
  int includeDepth_ = 0;
  int nodeDepth_ = 0;  // of the node being built, over includes too
};

}  // namespace

// Links every top node before activating the first, so a handler can already find nodes that come
// later in the file. The activation loop uses an index, which stays usable if a handler adds top
// nodes and the vector reallocates.
void SceneLoader::adopt(Node& holder, Scene& scene) {
  Node& root = scene.root();
  for (auto& top : holder.children_) {
    top->parent_ = &root;
    top->setSceneRecursive(&scene);
    root.children_.push_back(std::move(top));
  }
  holder.children_.clear();
  // Creation and enable handling for every active node, in scene order.
  for (size_t i = 0; i < root.children_.size(); ++i)
    if (root.children_[i]->activeInHierarchy()) root.children_[i]->activateTree();
}

// fileName serves only error messages, while baseDir is where template and include files are
// looked up. With an empty baseDir they resolve against the working directory. doc lives until
// load returns, as the pending fields require.
std::unique_ptr<Scene> SceneLoader::loadText(const std::string& text, const std::string& fileName,
                                             const std::filesystem::path& baseDir) {
  Value doc;
  try {
    doc = parseJson(text);
  } catch (const Error& e) {
    throw Error(fileName + ": " + e.what());
  }
  return Loader(fileName, baseDir).load(doc);
}

std::unique_ptr<Scene> SceneLoader::loadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw Error(file.string() + ": cannot read the scene file");
  std::stringstream ss;
  ss << in.rdbuf();
  // Messages carry just the file's name, and its folder becomes the base for template and include
  // files.
  return loadText(ss.str(), file.filename().string(), file.parent_path());
}

}  // namespace gb
