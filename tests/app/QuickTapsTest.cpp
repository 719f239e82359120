// Quick pairs and triples of screen changes against the real program: whatever the delay between
// them, exactly one screen is shown at rest and the back key then works from there, ending the
// app only from the menu at rest.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "helpers/ScratchFolder.h"
#include "reliability/ChildProcess.h"

namespace gb::test {
namespace {

const std::map<std::string, std::string> kStep{
    {"play", "tap /Canvas/Menu/Play"},
    {"back2", "tap /Canvas/Choose/Back"},
    {"mode", "tap /Canvas/Choose/Modes/Board"},
    {"restart", "tap /Canvas/Game/Back"},
    {"key", "back"},
};
const std::map<std::string, std::string> kPanel{
    {"menu", "/Canvas/Menu"}, {"choose", "/Canvas/Choose"}, {"game", "/Canvas/Game"}};

// Gaps between the steps: the next frame, a frame more, and times inside a fade (0.3 s)...
const std::vector<std::string> kQuickGaps{"", "frames 1", "wait 0.1", "wait 0.25"};
const std::string kSlowGap = "wait 0.5";  // ...and one after it has ended

struct Case {
  std::string from;  // the screen at rest where the steps begin
  std::vector<std::string> steps;
  // At rest after quick gaps and after slow ones: a screen, or "quit"; empty where a later
  // step's button cannot be pressed then (gone, or covered by the screen fading out above it).
  std::string quick, slow;
};

const Case kCases[] = {
    {"menu", {"play", "back2"}, "menu", "menu"},
    {"menu", {"play", "key"}, "choose", "menu"},
    {"menu", {"play", "mode"}, "game", "game"},
    {"menu", {"play", "back2", "play"}, "", "choose"},
    {"menu", {"play", "back2", "mode"}, "game", ""},
    {"menu", {"play", "mode", "restart"}, "menu", "menu"},
    {"menu", {"play", "mode", "key"}, "game", "menu"},
    {"menu", {"play", "key", "back2"}, "menu", ""},
    {"choose", {"back2", "mode"}, "game", ""},
    {"choose", {"back2", "play"}, "", "choose"},
    {"choose", {"back2", "mode", "key"}, "game", ""},
    {"choose", {"key", "mode"}, "game", ""},
    {"choose", {"key", "key"}, "menu", "quit"},
    {"game", {"restart", "play"}, "", "choose"},
    {"game", {"restart", "restart"}, "menu", ""},
    {"game", {"key", "play"}, "", "choose"},
    {"game", {"key", "key"}, "menu", "quit"},
    {"game", {"restart", "key"}, "menu", "quit"},
};

// The script of one case: reach the start, send the steps, let everything settle, check the
// screens, then walk back to the menu with the key and end the app there. The dump before the
// last key proves that the app had not ended on its own by then.
std::string script(const Case& c, const std::string& gap, const std::string& expected) {
  std::string s = "wait 0.5\n";
  if (c.from != "menu") s += "tap /Canvas/Menu/Play\nwait 0.5\n";
  if (c.from == "game") s += "tap /Canvas/Choose/Modes/Board\nwait 0.5\n";
  for (size_t i = 0; i < c.steps.size(); ++i) s += (i ? gap + "\n" : "") + kStep.at(c.steps[i]) + "\n";
  s += "wait 1\n";
  if (expected != "quit") {
    for (auto& [name, path] : kPanel)
      s += "expect " + path + (name == expected ? " shown true\n" : " active false\n");
    if (expected != "menu") s += "back\nwait 0.5\nexpect /Canvas/Menu shown true\nexpect " + kPanel.at(expected) + " active false\n";
    s += "dump -\nback\n";
  }
  return s + "expect /Canvas/Menu active false\n";  // reached only when the app did not end
}

TEST(QuickTapsTest, EveryTimingLeavesOneScreenAndAWorkingBackKey) {
  for (const Case& c : kCases) {
    std::vector<std::pair<std::string, std::string>> runs;
    if (!c.quick.empty())
      for (auto& gap : kQuickGaps) runs.emplace_back(gap, c.quick);
    if (!c.slow.empty()) runs.emplace_back(kSlowGap, c.slow);
    for (auto& [gap, expected] : runs) {
      std::string name = c.from + ":";
      for (auto& s : c.steps) name += " " + s;
      name += " with \"" + gap + "\" between";
      SCOPED_TRACE(name);
      ScratchFolder data;
      data.write("case.gbs", script(c, gap, expected));
      ChildResult r = runChild(glimmerbox(data.path(), {"--size", "270x480", "--ads", "nofill", "--store",
                                                        "policy_accept=1", "--script", (data / "case.gbs").string()}),
                               headlessEnv(data.path()));
      EXPECT_EQ(r.exitCode, 0) << r.all();
      bool reachedLastKey = r.out.find("timeScale") != std::string::npos;
      EXPECT_EQ(reachedLastKey, expected != "quit") << "expected " << expected << "; " << r.all();
    }
  }
}

}  // namespace
}  // namespace gb::test
