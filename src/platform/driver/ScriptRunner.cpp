/*
 * Runs parsed script commands one after another against a DriverHost and reports the first
 * failure. runScript creates one Runner and passes it the commands that fit the current language;
 * Runner::run maps a command to host calls or to a check. A failed check throws Failure with file
 * and line already in its message, and runScript turns it into exit code 1. Expected and actual
 * values are mostly compared as text through valuesMatch, with numbers and booleans treated
 * leniently.
 */
#include "platform/driver/ScriptRunner.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <fstream>

#include "platform/device/Language.h"
#include "platform/device/Log.h"
#include "platform/driver/Selector.h"
#include "platform/driver/StateDump.h"
#include "platform/math/NumberText.h"
#include "platform/store/KeyValueStore.h"

namespace gb {
namespace {

// Carries a finished message, unlike an Error, to which runScript still has to add the file and
// line.
struct Failure {
  std::string message;
};

// The value at a path into the dump ("intents[0].extras.android.intent.extra.TEXT" style keys
// are matched greedily: the longest key that exists wins), as text; nothing when absent.
std::optional<std::string> dumpAt(const Value& root, const std::string& path) {
  // For "intents[0].extras" the key "intents" moves i to 7, "[0]" selects the first element and
  // moves i to 10, and the dot is skipped before "extras" is looked up. An empty path yields the
  // whole dump.
  const Value* v = &root;
  size_t i = 0;
  while (i < path.size()) {
    if (path[i] == '.') ++i;
    // i may equal the length here after a final dot. Indexing a std::string there gives a null
    // character, so the path ends up with no key and counts as absent.
    if (path[i] == '[') {
      size_t close = path.find(']', i);
      if (close == std::string::npos || !v->isArray()) return std::nullopt;
      size_t index = size_t(std::strtoul(path.c_str() + i + 1, nullptr, 10));
      if (index >= v->asArray().size()) return std::nullopt;
      v = &v->asArray()[index];
      i = close + 1;
      continue;
    }
    if (!v->isObject()) return std::nullopt;
    const Value* next = nullptr;
    size_t nextAt = i;
    // Tries ends from the longest down, and only where a key can stop: at a dot, a bracket or the
    // end. With keys "a" and "a.b", the path "a.b" takes "a.b". The choice is final; a shorter key
    // is not tried later.
    for (size_t end = path.size(); end > i; --end) {
      if (end < path.size() && path[end] != '.' && path[end] != '[') continue;
      if ((next = v->find(path.substr(i, end - i)))) {
        nextAt = end;
        break;
      }
    }
    if (!next) return std::nullopt;
    v = next;
    i = nextAt;
  }
  // A null that is present reads as "null", which is different from the empty optional of an
  // absent path, so "expect-dump PATH none" fails on it.
  if (v->isNull()) return "null";
  if (v->isBool()) return std::string(v->asBool() ? "true" : "false");
  if (v->isNumber()) return formatNumber(v->asNumber());
  if (v->isString()) return v->asString();
  return toJson(*v);
}

// Leaves `out` untouched when the text is not a number.
bool number(const std::string& s, double& out) {
  auto v = parseDouble(s);
  if (v) out = *v;
  return v.has_value();
}

std::string storeValueText(const KeyValueStore::Value& v) {
  if (auto* i = std::get_if<int>(&v)) return std::to_string(*i);
  if (auto* f = std::get_if<float>(&v)) {
    char buf[32];
    // Up to six significant digits, so a stored 0.1f reads "0.1" and not the longer digits of its
    // double value.
    std::snprintf(buf, sizeof buf, "%g", double(*f));
    return buf;
  }
  return std::get<std::string>(v);
}

class Runner {
 public:
  Runner(const std::string& file, DriverHost& host) : file_(file), host_(host) {}

  // Indexes and converts arguments without testing them: it relies on the counts, number checks
  // and ranges that parseScript has enforced.
  void run(const ScriptCommand& c) {
    line_ = c.line;
    const auto& a = c.args;
    const std::string& n = c.name;
    if (n == "wait") host_.runFrames(host_.framesFor(std::stod(a[0])));
    else if (n == "frames") host_.runFrames(int(std::stod(a[0])));
    else if (n == "tap") press(a[0], 0, {0.5f, 0.5f}, {0.5f, 0.5f}, true, true);
    else if (n == "down") press(a[0], 0, {0.5f, 0.5f}, {0.5f, 0.5f}, true, false);
    else if (n == "up") {
      Node& el = select(a[0]);
      host_.pointerUp(host_.pointInElement(el, {0.5f, 0.5f}));
      host_.runFrames(1);
    } else if (n == "hold") press(a[0], std::stod(a[1]), {0.5f, 0.5f}, {0.5f, 0.5f}, true, true);
    else if (n == "drag")
      press(a[0], std::stod(a[5]), {std::stof(a[1]), std::stof(a[2])}, {std::stof(a[3]), std::stof(a[4])}, true, true);
    else if (n == "back") {
      host_.pressBack();
      host_.runFrames(1);
    } else if (n == "lang") host_.setLanguage(a[0]);
    else if (n == "mic") host_.setMicrophone(a[0], a.size() > 1 ? a[1] : "");
    else if (n == "permission") host_.setPermission(a[0] == "granted");
    else if (n == "ads") host_.setAds(a[0]);
    else if (n == "ad-close") {
      host_.adClose();
      host_.runFrames(1);
    } else if (n == "ad-finish") {
      host_.adFinish();
      host_.runFrames(1);
    } else if (n == "screenshot") host_.screenshot(a[0]);
    else if (n == "dump") dump(a[0]);
    else if (n == "expect") expect(a[0], a[1], c.rest);
    else if (n == "expect-toast") {
      auto t = host_.toastText();
      // The word "none" asks for the absence of a toast, not for a toast with that text.
      if (c.rest == "none") check(!t, "no toast", t ? "\"" + *t + "\"" : "none");
      else check(t && *t == c.rest, "toast \"" + c.rest + "\"", t ? "\"" + *t + "\"" : "no toast");
    } else if (n == "expect-log") {
      check(Log::contains(c.rest), "a log line containing \"" + c.rest + "\"", "none");
    } else if (n == "expect-store") {
      auto& store = KeyValueStore::current();
      // Stays "missing" if no key in the store matches.
      std::string actual = "missing";
      for (auto& e : store.keys())
        if (e.key == a[0]) actual = storeValueText(e.value);
      check(a[1] == "missing" ? actual == "missing" : valuesMatch(a[1], actual), a[0] + " = " + a[1], actual);
    } else if (n == "expect-playing") {
      bool playing = host_.isPlaying(a[0]);
      check(playing == (a[1] == "yes"), a[0] + (a[1] == "yes" ? " playing" : " not playing"),
            playing ? "playing" : "not playing");
    } else if (n == "expect-dump") {
      auto actual = dumpAt(host_.dump(), a[0]);
      if (c.rest == "none") check(!actual, a[0] + " absent", actual ? *actual : "absent");
      else check(actual && valuesMatch(c.rest, *actual), a[0] + " = " + c.rest, actual ? *actual : "absent");
    } else if (n == "quit") {
      quit_ = true;
    }
  }
  bool quit() const { return quit_; }
  // Being noreturn lets select() end in a catch block without returning a node. Uses line_, which
  // run() sets first.
  [[noreturn]] void fail(const std::string& what) const {
    throw Failure{file_ + ":" + std::to_string(line_) + ": " + what};
  }

 private:
  Node& select(const std::string& sel) {
    try {
      return *resolveSelector(host_.scene(), sel);
    } catch (const Error& e) {
      fail(e.what());
    }
  }

  void check(bool ok, const std::string& expected, const std::string& actual) const {
    if (!ok) fail("expected " + expected + ", actual " + actual);
  }

  // A press at `from`, held for `seconds` while moving to `to`, released if `release`.
  void press(const std::string& sel, double seconds, Vec2 from, Vec2 to, bool checkReach, bool release) {
    Node& el = select(sel);
    Vec2 p0 = host_.pointInElement(el, from);
    if (checkReach)
      if (auto problem = host_.tapProblem(el, p0)) fail("cannot press " + sel + ": " + *problem);
    host_.pointerDown(p0);
    host_.runFrames(1);
    int steps = std::max(0, host_.framesFor(seconds));
    // Worked out after the first frame of the press, so it uses the element's place at that time,
    // while p0 is from before it.
    Vec2 p1 = host_.pointInElement(el, to);
    for (int i = 1; i <= steps; ++i) {
      // With 10 steps, step 5 gives t = 0.5, halfway, and step 10 reaches p1 exactly. With no
      // steps nothing is moved and the release happens at p1.
      float t = float(i) / float(steps);
      if (!(from == to)) host_.pointerMove(p0 + (p1 - p0) * t);
      host_.runFrames(1);
      // Once the app has ended there is nothing left to release the pointer on.
      if (host_.ended()) return;
    }
    if (release) {
      host_.pointerUp(p1);
      host_.runFrames(1);
    }
  }

  void expect(const std::string& sel, const std::string& prop, const std::string& want) {
    Node& el = select(sel);
    auto actual = host_.property(el, prop);
    // An unknown property is reported as such, not as a mismatch.
    if (!actual) fail(sel + " has no property " + prop);
    if (!valuesMatch(want, *actual)) fail(sel + " " + prop + ": expected " + want + ", actual " + *actual);
  }

  void dump(const std::string& target) {
    std::string text = toJson(host_.dump(), 2);
    if (target == "-") {
      std::fwrite(text.data(), 1, text.size(), stdout);
      std::fputc('\n', stdout);
      return;
    }
    std::ofstream out(target, std::ios::binary);
    out << text << '\n';
    // This one test also covers a file that could not be opened, because writing to a failed
    // stream leaves it failed.
    if (!out) fail("cannot write the dump to " + target);
  }

  // A reference to runScript's argument, which outlives the Runner.
  const std::string& file_;
  DriverHost& host_;
  int line_ = 0;
  bool quit_ = false;
};

}  // namespace

// Numbers come first, with a tolerance of 0.001: "1" matches "1.0005" but not "1.01". The boolean
// words work one way only: an expected "yes" matches an actual "true", while an expected "true"
// does not match an actual "yes". Anything else must be equal character by character.
bool valuesMatch(const std::string& expected, const std::string& actual) {
  double e, a;
  if (number(expected, e) && number(actual, a)) return std::fabs(e - a) <= 1e-3;
  if ((expected == "yes" || expected == "true") && actual == "true") return true;
  if ((expected == "no" || expected == "false") && actual == "false") return true;
  return expected == actual;
}

ScriptOutcome runScript(const std::vector<ScriptCommand>& script, const std::string& fileName, DriverHost& host) {
  Runner r(fileName, host);
  for (auto& c : script) {
    if (host.ended()) return {0, ""};  // the app ended itself: the rest is not run
    // The language is asked for at each command, so a change earlier in the run counts. Any
    // language other than Russian runs the "en:" lines, German included.
    if (!c.language.empty() && c.language != (Language::isRussian() ? "ru" : "en")) continue;
    try {
      r.run(c);
    } catch (const Failure& f) {
      return {1, f.message};
    } catch (const Error& e) {
      return {1, fileName + ":" + std::to_string(c.line) + ": " + e.what()};
    }
    // Quitting ends the run as a success, and the commands after it are not run.
    if (r.quit()) break;
  }
  return {0, ""};
}

}  // namespace gb
