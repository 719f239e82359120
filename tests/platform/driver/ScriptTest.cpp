/*
 * Exercises the script language on a small scene built from JSON: parsing, finding nodes by
 * selector, running lines against a host and dumping the scene. A run passes its text through
 * parseScript to runScript, which asks the host for frames and presses. The scene lives for one
 * test while each run gets a new host, so scene changes carry over between runs and the frame
 * count starts again at 0.
 */
#include <gtest/gtest.h>

#include <string>

#include "helpers/QuietDriverHost.h"
#include "helpers/SceneFixture.h"
#include "platform/device/BackKey.h"
#include "platform/device/Language.h"
#include "platform/driver/ScriptRunner.h"
#include "platform/driver/Selector.h"
#include "platform/driver/StateDump.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/Text.h"

namespace gb {

// A component with references and a handler, for the selector forms.
class Board : public Component {
  GB_COMPONENT(Board)
 public:
  // A single reference and a list of them, so that selectors with a plain field and with an index
  // both have something to resolve.
  Ref<Node> title;
  std::vector<Ref<Node>> items;
  int presses = 0;
  void press() { ++presses; }
};
// These registered strings are the names that the scene's JSON and the selectors use, so renaming
// one means changing both.
GB_REGISTER_COMPONENT(Board, Component) {
  t.field("title", &Board::title);
  t.field("items", &Board::items);
  t.handler("press", &Board::press);
}

namespace {

// B is inactive for the checks on hidden nodes, and the onClick entry of Go is what "~Board.press"
// finds.
const char* kScene = R"({"name": "t", "nodes": [
  {"name": "Root", "components": [{"type": "Board", "title": "/Root/Title", "items": ["/Root/List/A", "/Root/List/B"]}],
   "children": [
     {"name": "Title", "components": [{"type": "Text", "text": "Hello"}]},
     {"name": "List", "children": [{"name": "A"}, {"name": "B", "active": false}]},
     {"name": "Go", "components": [{"type": "Image"},
        {"type": "Button", "onClick": [{"target": "/Root", "handler": "Board.press"}]}]}
   ]}
]})";

// Drives a bare scene: frames on the virtual clock, properties from the state dump's reader.
class BareHost : public test::QuietDriverHost {
 public:
  explicit BareHost(Scene& s) : QuietDriverHost(s), loop_(s) {}
  void runFrames(int n) override {
    for (int i = 0; i < n; ++i) loop_.frame(1.0 / 60);
    frames += n;
  }
  // Adding 0.5 before the cut rounds to the nearest frame: 0.5 s gives int(30.5) = 30.
  int framesFor(double s) const override { return int(s * 60 + 0.5); }
  // The host never ends a run by itself, which leaves that to a quit line, a failure or the end of
  // the script.
  bool ended() const override { return false; }
  // The bare scene has no layout to ask, so the fraction itself serves as the point. The pointer
  // methods ignore where they are called.
  Vec2 pointInElement(Node&, Vec2 f) override { return f; }
  std::optional<std::string> tapProblem(Node& n, Vec2) override {
    // This text becomes the end of the runner's "cannot press" message, which a test below
    // compares in full.
    if (!n.activeInHierarchy()) return std::string("it is hidden (inactive)");
    return std::nullopt;
  }
  void pointerDown(Vec2) override { ++downs; }
  void pointerMove(Vec2) override {}
  void pointerUp(Vec2) override { ++ups; }
  void pressBack() override { BackKey::press(); }
  int frames = 0, downs = 0, ups = 0;

 private:
  FrameLoop loop_;
};

class ScriptTest : public test::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    s = SceneLoader::loadText(kScene, "t.json");
  }
  ScriptOutcome run(const std::string& text) {
    // The host dies with this call, so its frame count is copied into the fixture for the test to
    // read.
    BareHost host(*s);
    auto out = runScript(parseScript(text, "t.gbs"), "t.gbs", host);
    frames = host.frames;
    return out;
  }
  std::unique_ptr<Scene> s;
  int frames = 0;
};

TEST_F(ScriptTest, ParserRejectsBadLinesNamingFileAndLine) {
  struct Bad {
    const char* text;
    const char* message;
  };
  const Bad cases[] = {
      {"jump /A", "t.gbs:1: unknown command \"jump\""},
      {"# comment\n\nwait", "t.gbs:3: usage: wait SECONDS"},
      {"wait soon", "\"soon\" is not a number"},
      {"drag /A 0 0 1 1", "usage: drag SELECTOR FX FY TX TY SECONDS"},
      {"mic tone", "usage: mic"},
      {"ads sometimes", "usage: ads"},
      {"expect /A", "usage: expect"},
      {"expect-playing click maybe", "usage: expect-playing"},
      {"wait inf", "\"inf\" is not a number"},
      {"wait nan", "\"nan\" is not a number"},
      {"wait 1e300", "t.gbs:1: a time from 0 to"},
      {"frames 4294967296", "t.gbs:1: a frame count from 0 to"},
      {"frames 2.5", "a whole number of frames"},
      {"hold /A inf", "is not a number"},
      {"wait -1", "a time from 0 to"},
      {"de: wait 1", "t.gbs:1: a line may start with en: or ru: only"},
      {"ru:", "t.gbs:1: a command must follow ru:"},
      {"ru: jump", "unknown command \"jump\""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      parseScript(c.text, "t.gbs");
      // Reached only when nothing was thrown. Without it a line that parses by mistake would pass
      // silently.
      ADD_FAILURE() << "parsed";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // The indented comment yields no command, so two remain. The rest of an expect line keeps its
  // double and trailing spaces, since texts are compared exactly.
  auto ok = parseScript("  # indented comment\nexpect /Root/Title text Hello  world \nquit\n", "t.gbs");
  ASSERT_EQ(ok.size(), 2u);
  EXPECT_EQ(ok[0].rest, "Hello  world ");
}

TEST_F(ScriptTest, EverySelectorFormFindsItsNode) {
  struct Case {
    const char* selector;
    const char* path;
  };
  // A selector starts from a path, an @component or a ~handler and may go on with child steps,
  // where #0 is the first child. A null path marks one that must throw: items holds two entries,
  // so index 2 is already past its end.
  const Case cases[] = {
      {"/Root/List/B", "/Root/List/B"},   {"@Board", "/Root"},
      {"@Board.title", "/Root/Title"},    {"@Board.items[1]", "/Root/List/B"},
      {"~Board.press", "/Root/Go"},       {"@Board/List/#0", "/Root/List/A"},
      {"@Text", "/Root/Title"},           {"~Board.press/../x", nullptr},
      {"@Board.items[2]", nullptr},       {"/Root/Nope", nullptr},
      {"@Nobody", nullptr},               {"@Board.nofield", nullptr},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.selector);
    if (c.path) {
      EXPECT_EQ(resolveSelector(*s, c.selector)->path(), c.path);
    } else {
      EXPECT_THROW(resolveSelector(*s, c.selector), Error);
    }
  }
}

TEST_F(ScriptTest, ChecksPassAndAFailureNamesLineExpectedAndActual) {
  EXPECT_EQ(run("expect /Root/Title text Hello\nexpect /Root/List/B active false\nexpect @Board Board.title /Root/Title\n")
                .exitCode,
            0);
  auto out = run("wait 0.5\nexpect /Root/Title text Goodbye\nexpect /Root active true\n");
  EXPECT_EQ(out.exitCode, 1);
  EXPECT_EQ(out.message, "t.gbs:2: /Root/Title text: expected Goodbye, actual Hello");
  EXPECT_EQ(frames, 30);  // the line after the failure did not run
}

TEST_F(ScriptTest, LinesForOneLanguageRunOnlyInIt) {
  // The scene's text is Hello in every language, so the Russian line fails whenever it runs, and
  // that failure is the proof that it did.
  const char* script = "ru: expect /Root/Title text Привет\nen: expect /Root/Title text Hello\n";
  Language::setOverride("en");
  EXPECT_EQ(run(script).exitCode, 0) << "the Russian line is left out";
  Language::setOverride("de");
  EXPECT_EQ(run(script).exitCode, 0) << "other languages show the English texts";
  Language::setOverride("ru");
  auto out = run(script);
  // The override is static, so it is cleared before the check and does not reach later tests.
  Language::clearOverride();
  EXPECT_EQ(out.message, "t.gbs:1: /Root/Title text: expected Привет, actual Hello") << "the Russian line runs";
}

TEST_F(ScriptTest, PressOnAHiddenElementOrAMissingNodeEndsTheRun) {
  auto hidden = run("tap /Root/List/B\n");
  EXPECT_EQ(hidden.exitCode, 1);
  EXPECT_EQ(hidden.message, "t.gbs:1: cannot press /Root/List/B: it is hidden (inactive)");
  auto missing = run("tap /Root/Gone\n");
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.message.find("t.gbs:1: selector /Root/Gone: no child \"Gone\""), std::string::npos);
}

TEST_F(ScriptTest, QuitStopsTheScript) {
  // The second line would fail if it ran, so exit code 0 shows that quit came first.
  EXPECT_EQ(run("quit\nexpect /Root/Title text Nope\n").exitCode, 0);
}

TEST_F(ScriptTest, DumpListsNodesDepthFirstWithTheirComponentsFieldsAndTexts) {
  Value nodes = dumpNodes(*s);
  ASSERT_TRUE(nodes.isArray());
  std::vector<std::string> paths;
  for (auto& n : nodes.asArray()) paths.push_back(n.find("path")->asString());
  // A parent comes before its children and a whole branch before the next sibling. Inactive nodes
  // are listed too, such as B.
  EXPECT_EQ(paths, (std::vector<std::string>{"/Root", "/Root/Title", "/Root/List", "/Root/List/A", "/Root/List/B", "/Root/Go"}));
  const Value& root = nodes.asArray()[0];
  const Value& board = root.find("components")->asArray()[0];
  EXPECT_EQ(board.find("type")->asString(), "Board");
  // A reference is dumped as the path of its target, the same form in which the scene file gives
  // it.
  EXPECT_EQ(board.find("fields")->find("title")->asString(), "/Root/Title");
  EXPECT_EQ(nodes.asArray()[1].find("text")->asString(), "Hello");
  // By the order above, index 4 is the inactive B and index 5 is Go with its button.
  EXPECT_FALSE(nodes.asArray()[4].find("visible")->asBool());
  EXPECT_TRUE(nodes.asArray()[5].find("interactable")->asBool());
}

TEST(ValuesMatch, NumbersWithinAThousandthAndTextsExactly) {
  // The differences are 0.0004, inside the tolerance, and 0.002, outside it. As a truth value, yes
  // equals true.
  EXPECT_TRUE(valuesMatch("0.5", "0.5004"));
  EXPECT_FALSE(valuesMatch("0.5", "0.502"));
  EXPECT_TRUE(valuesMatch("yes", "true"));
  EXPECT_FALSE(valuesMatch("Hello", "hello"));
}

}  // namespace
}  // namespace gb
