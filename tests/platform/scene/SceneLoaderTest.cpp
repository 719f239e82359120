/*
 * Loads small scenes written as JSON text in the tests and checks the node tree, component fields,
 * references, handlers and templates that come out. A component registered here holds fields of
 * many kinds, and the scene text names it by type and field, so one scene exercises each of those
 * conversions. The first two tests share that scene: one reads what was loaded, the other copies
 * its template into the tree. The last two run tables of broken scenes and compare the text of the
 * Error that the loader throws, then check that scenes at the limits still load.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers/SceneFixture.h"
#include "helpers/ScratchFolder.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneLoader.h"

namespace gb {

// A plain record, not a component. describe gives the type builder the JSON key of each member,
// which lets a list of these be filled from a list of objects. The defaults differ from the values
// in kScene, so a member the loader skipped fails the checks.
struct Step {
  float time = 0;
  Vec2 pos{-1, -1};
  Ease ease = Ease::Linear;
  static void describe(TypeBuilder<Step>& t) {
    t.field("time", &Step::time);
    t.field("pos", &Step::pos);
    t.field("ease", &Step::ease);
  }
};

// The target of the tests' scene text. Each default that is checked after loading differs from
// what kScene gives (count 0 against 3, speed 1 against 2.5, flag false against true), so a field
// left unread can't pass by accident.
class Wiring : public Component {
  GB_COMPONENT(Wiring)
 public:
  int count = 0;
  float speed = 1;
  std::string label;
  Ref<Node> target;
  Ref<Wiring> peer;
  std::vector<Ref<Node>> items;
  BoolValue flag{false};
  std::vector<Step> steps;
  TemplateRef prefab;
  std::vector<HandlerBinding> onPress;
  // Not registered as a field, so only bump changes it; -1 means that no handler has run.
  int lastArg = -1;
  void bump(int n) { lastArg = n; }
  // Runs the bindings in list order. Each binding carries its own target, so the effect may land
  // on another component than this one.
  void press() {
    for (auto& b : onPress) b.invoke();
  }
};
// The strings given here are the keys that a scene file uses. A key with no entry is an error, as
// the "colour" row below shows, so renaming one breaks scenes that use it.
GB_REGISTER_COMPONENT(Wiring, Component) {
  t.field("count", &Wiring::count);
  t.field("speed", &Wiring::speed);
  t.field("label", &Wiring::label);
  t.field("target", &Wiring::target);
  t.field("peer", &Wiring::peer);
  t.field("items", &Wiring::items);
  t.field("flag", &Wiring::flag);
  t.field("steps", &Wiring::steps);
  t.field("prefab", &Wiring::prefab);
  t.field("onPress", &Wiring::onPress);
  // A scene names this as type and handler, "Wiring.bump"; the "arg" of the binding arrives as n.
  t.handler("bump", &Wiring::bump);
}

namespace {

// A refers to /B and /B/C, which come later in the text, so references can only be resolved once
// the nodes exist. The Card template's own path, "/Card/icon", starts at the template's root and
// not at the scene's.
const char* kScene = R"({
  "name": "demo",
  "templates": {
    "Card": {"name": "Card", "children": [{"name": "icon"}],
             "components": [{"type": "Wiring", "target": "/Card/icon", "label": "card"}]}
  },
  "nodes": [
    {"name": "A", "rect": {"pos": [10, 20], "size": [300, 40]},
     "components": [{"type": "Wiring", "count": 3, "speed": 2.5, "label": "hello",
                     "target": "/B/C", "peer": "/B", "items": ["/A", "/B/C"], "flag": true,
                     "steps": [{"time": 0.3, "pos": [1, 2], "ease": "OutBack"}], "prefab": "Card",
                     "onPress": [{"target": "/B", "handler": "Wiring.bump", "arg": 7}]}]},
    {"name": "B", "active": false, "children": [{"name": "C"}],
     "components": [{"type": "Wiring"}]}
  ]
})";

class SceneLoaderTest : public test::SceneFixture {};

TEST_F(SceneLoaderTest, LoadsFieldsReferencesRecordsAndBindings) {
  auto s = SceneLoader::loadText(kScene, "demo.json");
  ASSERT_EQ(s->name(), "demo");
  Node* a = s->find("/A");
  ASSERT_NE(a, nullptr);
  auto* w = a->getComponent<Wiring>();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->count, 3);
  EXPECT_FLOAT_EQ(w->speed, 2.5f);
  EXPECT_EQ(w->label, "hello");
  EXPECT_EQ(w->target.get(), s->find("/B/C"));
  // The scene gives peer as a node path, "/B", but the field wants a component, so the loader has
  // to pick the Wiring on that node.
  EXPECT_EQ(w->peer.get(), s->find("/B")->getComponent<Wiring>());
  ASSERT_EQ(w->items.size(), 2u);
  EXPECT_EQ(w->items[0].get(), a);
  EXPECT_TRUE(w->flag.value());
  ASSERT_EQ(w->steps.size(), 1u);
  EXPECT_EQ(w->steps[0].ease, Ease::OutBack);
  EXPECT_EQ(w->steps[0].pos, (Vec2{1, 2}));
  EXPECT_EQ(a->rect().anchoredPosition, (Vec2{10, 20}));
  EXPECT_FALSE(s->find("/B")->activeSelf());
  // A's only binding targets /B with arg 7, so the result shows on B's component, although B is
  // inactive.
  w->press();
  EXPECT_EQ(s->find("/B")->getComponent<Wiring>()->lastArg, 7);
  // Templates are not scene nodes, and their components never run.
  Node* card = s->findTemplate("Card");
  ASSERT_NE(card, nullptr);
  EXPECT_TRUE(card->isTemplate());
  EXPECT_FALSE(card->getComponent<Wiring>()->created());
  // The text defines three Wiring components: on A, on B and in the Card template. The plain
  // search leaves the template's out; passing true brings in all three.
  EXPECT_EQ(s->findAll<Wiring>().size(), 2u);
  EXPECT_EQ(s->findAll<Wiring>(true).size(), 3u);
}

TEST_F(SceneLoaderTest, InstantiatedCopyPointsIntoItselfAndRuns) {
  auto s = SceneLoader::loadText(kScene, "demo.json");
  Node* parent = s->find("/A");
  Node* card = s->findTemplate("Card");
  // Two copies are made so that a target still aimed at the template, or at the other copy, would
  // show: each must point at its own icon.
  Node* c1 = s->instantiate(*card, parent);
  Node* c2 = s->instantiate(*card, parent);
  auto* w1 = c1->getComponent<Wiring>();
  EXPECT_TRUE(w1->created());
  EXPECT_EQ(w1->label, "card");
  EXPECT_EQ(w1->target.get(), c1->find("icon"));
  EXPECT_EQ(c2->getComponent<Wiring>()->target.get(), c2->find("icon"));
  EXPECT_EQ(c1->parent(), parent);
  EXPECT_FALSE(c1->isTemplate());
}

struct BadCase {
  const char* nodes;
  const char* message;  // part of the error text
};

// Each row gives only the value of "nodes" and a part of the expected message. The prefix
// "bad.json" is the name passed to loadText, and the /A/B row checks that a nested node is named
// by its whole path.
TEST_F(SceneLoaderTest, BadScenesStopWithOneMessageNamingFileNodeAndField) {
  const BadCase cases[] = {
      {R"([{"name": "A", "components": [{"type": "Nope"}]}])", "bad.json: /A: unknown component type \"Nope\""},
      {R"([{"name": "A", "components": [{"type": "Wiring", "colour": 1}]}])", "bad.json: /A: Wiring.colour: unknown field"},
      {R"([{"name": "A", "components": [{"type": "Wiring", "count": "three"}]}])",
       "bad.json: /A: Wiring.count: expected a number, found text"},
      {R"([{"name": "A", "components": [{"type": "Wiring", "target": "/Z"}]}])",
       "bad.json: /A: Wiring.target: no node at path \"/Z\""},
      {R"([{"name": "A", "children": [{"name": "B", "components": [{"type": "Wiring", "prefab": "Nope"}]}]}])",
       "bad.json: /A/B: Wiring.prefab: no template named \"Nope\""},
      {R"([{"name": "A", "components": [{"type": "Wiring", "onPress": [{"target": "/A", "handler": "Wiring.zap"}]}]}])",
       "Wiring has no handler zap"},
      {R"([{"name": "A", "colour": 1}])", "bad.json: /A: unknown key \"colour\""},
      {R"([{"name": "A", "rect": {"pos": [1]}}])", "bad.json: /A: rect.pos: expected a list of 2 numbers"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.nodes);
    std::string text = std::string(R"({"name": "bad", "nodes": )") + c.nodes + "}";
    try {
      SceneLoader::loadText(text, "bad.json");
      // ADD_FAILURE lets the remaining rows run, where FAIL would leave the test at the first
      // scene that loads.
      ADD_FAILURE() << "loaded";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(SceneLoader::loadText("{\"name\": \"x\", \"nodes\": [", "cut.json"), Error);
}

// Files made to hurt: each ends in one line that says what is wrong, without crashing or
// hanging the loader.
TEST_F(SceneLoaderTest, HostileScenesEndInOneLine) {
  // outside.json really exists beside the scene folder, so the include rows fail because of where
  // the path leads and not because a file is missing.
  test::ScratchFolder dir;
  dir.write("scene/part.json", R"({"name": "Part"})");
  dir.write("outside.json", R"({"name": "Outside"})");
  // Wraps Leaf in the given number of nodes, so the tree is levels + 1 deep. Each wrapper adds two
  // JSON levels, an object and a list: nested(65) reaches 2 + 130 + 1 = 133, under the parser's
  // limit of 200, so it is the node limit that stops it.
  auto nested = [](int levels) {
    std::string open, close;
    for (int i = 0; i < levels; ++i) {
      open += R"({"name": "N", "children": [)";
      close += "]}";
    }
    return R"({"name": "deep", "nodes": [)" + open + R"({"name": "Leaf"})" + close + "]}";
  };
  // Builds one entry of "templates" whose prefab sits on a child node, so finding a loop means
  // searching below the template's root. wiring("A", "B") with wiring("B", "A") gives the loop A,
  // B, A.
  auto wiring = [](const char* name, const char* prefab) {
    return std::string(R"(")") + name + R"(": {"name": ")" + name + R"(", "children": [{"name": "In", "components": [{"type": "Wiring", "prefab": ")" + prefab + R"("}]}]})";
  };
  struct Case {
    const char* what;
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {"lists nested 100,000 deep", R"({"name": "x", "nodes": )" + std::string(100000, '[') + std::string(100000, ']') + "}",
       "bad.json: invalid JSON: lists and objects nest more than 200 deep"},
      {"nodes nested 65 deep", nested(65), "nodes nest more than 64 levels deep"},
      {"a template that copies itself", "{\"name\": \"x\", \"templates\": {" + wiring("A", "A") + "}}",
       "bad.json: template:A: the template makes copies of itself (\"A\" → \"A\")"},
      {"two templates that copy each other", "{\"name\": \"x\", \"templates\": {" + wiring("A", "B") + ", " + wiring("B", "A") + "}}",
       "the template makes copies of itself (\"A\" → \"B\" → \"A\")"},
      {"an include above the scene folder", R"({"name": "x", "nodes": [{"include": "../outside.json"}]})",
       "bad.json: \"../outside.json\" is not a file name inside the scene folder"},
      {"an absolute include", R"({"name": "x", "nodes": [{"include": ")" + (dir / "outside.json").string() + R"("}]})",
       "is not a file name inside the scene folder"},
      {"a parse error amid many lines", "{\"name\": \"x\",\n\n\"nodes\": [tru\n\n\n]}", "bad.json: invalid JSON: "},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      // The third argument is the folder that includes are looked up in.
      SceneLoader::loadText(c.text, "bad.json", dir / "scene");
      ADD_FAILURE() << "loaded";
    } catch (const Error& e) {
      std::string m = e.what();
      EXPECT_NE(m.find(c.message), std::string::npos) << m;
      EXPECT_EQ(m.find('\n'), std::string::npos) << m;
      // Keeps a message from quoting its input at length; the first row alone is over 200,000
      // characters.
      EXPECT_LE(m.size(), 400u);
    }
  }
  // The limits leave room: a template naming another, and an include inside the folder.
  EXPECT_NO_THROW(SceneLoader::loadText("{\"name\": \"x\", \"templates\": {" + wiring("A", "B") + ", " + wiring("B", "C") +
                                            ", \"C\": {\"name\": \"C\"}}, \"nodes\": [{\"include\": \"part.json\"}]}",
                                        "good.json", dir / "scene"));
  // 63 wrappers and the Leaf make 64 levels, the deepest tree that is allowed.
  EXPECT_NO_THROW(SceneLoader::loadText(nested(63), "good.json"));
}

}  // namespace
}  // namespace gb
