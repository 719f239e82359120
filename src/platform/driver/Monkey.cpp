/*
 * Sends a seeded stream of random touches, key presses, waits and device changes to a running app
 * through DriverHost, and stops at the first broken rule. runMonkey builds one Monkey, whose run()
 * resolves the screens, records the starting time scale and node count, then for each event draws
 * a kind, sends it, checks the app and remembers the event's text. A broken rule travels as a
 * thrown Broken, which run() catches along with other exceptions and hands to fail() for the
 * report. The random choices share one generator, so adding, removing or reordering a single draw
 * changes what a given seed sends from there on.
 */
#include "platform/driver/Monkey.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <random>
#include <set>

#include "platform/adnet/AdNetwork.h"
#include "platform/adnet/VideoAdNetwork.h"
#include "platform/device/Clock.h"
#include "platform/device/Log.h"
#include "platform/driver/Selector.h"
#include "platform/scene/Reflect.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Panel.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/UiSystem.h"

namespace gb {
namespace {

enum class Kind { TapTarget, TapPoint, Burst, Swipe, DragControl, Hold, Wait, Back, Mic, Ads, Language };

// Mostly touches, some motion, few system keys: the shape of the phone platform's default mix,
// with a share of quick fingers.
struct Weight {
  Kind kind;
  int percent;
};
// draw() rolls 0 to 99 and walks this table, so the percentages must add up to 100. A smaller sum
// would leave rolls that match no entry and are drawn again; a larger one would cut into the last
// entries.
constexpr Weight kMix[] = {
    {Kind::TapTarget, 26}, {Kind::TapPoint, 16}, {Kind::Burst, 10}, {Kind::Swipe, 8}, {Kind::DragControl, 8},
    {Kind::Hold, 7},       {Kind::Wait, 12},     {Kind::Back, 5},   {Kind::Mic, 3},    {Kind::Ads, 3},
    {Kind::Language, 2},
};

// Not a std::exception, so run() can report a broken rule in its own words and put "it threw: "
// only before other exceptions.
struct Broken {
  std::string what;
};

// Three significant digits: 0.123456 becomes "0.123".
std::string fmt(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3g", v);
  return buf;
}

std::string at(Vec2 p) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "(%ld, %ld)", std::lround(p.x), std::lround(p.y));
  return buf;
}

// Visits a node before its children, depth first. The child list is iterated in place, so visit
// must not add or remove nodes.
template <class F>
void walk(Node& n, F&& visit) {
  visit(n);
  for (auto& c : n.children()) walk(*c, visit);
}

bool adOnScreen() {
  AdNetwork* primary = AdNetwork::current();
  VideoAdNetwork* second = VideoAdNetwork::current();
  return (primary && primary->takesPointer()) || (second && second->takesPointer());
}

class Monkey {
 public:
  // Keeps references to the host and the options, which must outlive it. A modal type name that
  // the registry does not find is dropped and then never counts as open.
  Monkey(DriverHost& host, const MonkeyOptions& o, std::FILE* out) : host_(host), o_(o), out_(out), rng_(o.seed) {
    for (auto& name : o.modalTypes)
      if (const TypeInfo* t = TypeRegistry::find(name)) modal_.push_back(t);
  }

  MonkeyOutcome run() {
    std::fprintf(out_, "monkey: seed %llu, %ld events\n", (unsigned long long)o_.seed, o_.events);
    std::fflush(out_);  // a crash must not take the seed with it
    MonkeyOutcome result;
    std::string where = "at the start";  // for the report: the start, an event or the end
    try {
      for (auto& sel : o_.screens) {
        Node* n = resolveSelector(host_.scene(), sel);
        Panel* p = n->getComponent<Panel>();
        if (!p) throw Error("the screen " + sel + " (" + n->path() + ") has no Panel");
        // Two selectors may lead to the same panel; kept twice, it would count as two shown
        // screens in check().
        if (std::find(screens_.begin(), screens_.end(), p) == screens_.end()) screens_.push_back(p);
      }
      startScale_ = Time::timeScale();
      host_.runFrames(1);
      // Counted after the first frame, so nodes made during it belong to the baseline that check()
      // measures growth against.
      startNodes_ = host_.scene().nodeCount();
      peakNodes_ = startNodes_;
      // The start state has to keep the rules too, before any event is sent.
      check();
      for (long i = 1; i <= o_.events; ++i) {
        // Set before sending, so the count includes an event that breaks a rule and the replay
        // line asks for enough events to reach it.
        result.eventsRun = i;
        char number[24];
        std::snprintf(number, sizeof number, "#%ld", i);
        std::string event = number;
        where = std::string("event ").append(event);  // until the event has described itself
        // send() returns its description only after acting. If it throws, `where` holds just the
        // number, such as "event #5"; without that earlier step the report would name the previous
        // event.
        event.append(" ").append(send(draw()));
        where = std::string("event ").append(event);
        if (o_.trace) {
          std::fprintf(out_, "monkey: %s\n", event.c_str());
          std::fflush(out_);
        }
        check();
        // Comes after check(), so recent_ holds only events that passed; the failing one appears
        // in `where` alone.
        remember(event);
      }
      where = "at the end";
      // Still inside the try, so a failed store is reported through fail() like a rule broken by
      // an event.
      if (!KeyValueStore::current().integrityCheck()) throw Broken{"the key-value store fails its integrity check"};
    } catch (const Broken& b) {
      return fail(result, where, b.what);
    } catch (const std::exception& e) {
      return fail(result, where, std::string("it threw: ") + e.what());
    }
    std::fprintf(out_,
                 "monkey: %ld events, seed %llu: every invariant held (%llu frames, %.0f s of app time, %zu to %zu "
                 "nodes, %zu distinct node paths pressed)\n",
                 o_.events, (unsigned long long)o_.seed, (unsigned long long)Time::frameCount(), Time::realTime(),
                 startNodes_, peakNodes_, pressed_.size());
    return result;
  }

 private:
  // Draws in [0, 1) from the monkey's own generator, so the app's draws stay its own.
  double u01() { return double(rng_() >> 11) * 0x1.0p-53; }
  double uniform(double a, double b) { return a + (b - a) * u01(); }
  // A whole number from 0 to n - 1, for a positive n: with n = 3, a draw of 0.7 gives int(2.1) =
  // 2. The min keeps rounding in the product from yielding n itself.
  int below(int n) { return std::min(n - 1, int(u01() * n)); }
  bool chance(double p) { return u01() < p; }

  // Events that cannot happen now (a hold with no hold target in sight) are drawn again, so the
  // mix holds among the events that can.
  Kind draw() {
    for (;;) {
      int roll = below(100);
      for (auto& s : kMix) {
        // A roll of 45 passes TapTarget (45 - 26 = 19) and TapPoint (19 - 16 = 3), then falls
        // within Burst's 10. A kind that does not apply ends the walk and leads to a new roll;
        // this cannot go on forever, as kinds such as Wait always apply.
        if (roll < s.percent) {
          if (applies(s.kind)) return s.kind;
          break;
        }
        roll -= s.percent;
      }
    }
  }

  // dragControl() and hold() use their target without testing for one, so they rely on this having
  // passed with no frame run in between.
  bool applies(Kind k) {
    switch (k) {
      case Kind::Back: return backIsSafe();
      case Kind::Hold: return holdTarget() != nullptr;
      case Kind::DragControl: return !activeNodes([](const PointerHandler& h) { return h.takesDrag(); }).empty();
      default: return true;
    }
  }

  // Anywhere but home at rest, where the key ends the app; an ad on screen takes it anyway.
  bool backIsSafe() {
    if (adOnScreen()) return true;
    // Index 0 is home, so the options must name at least one screen, with home first.
    if (!screens_[0]->shown()) return true;
    for (size_t i = 1; i < screens_.size(); ++i)
      if (screens_[i]->node().activeSelf()) return true;  // a change under way
    return false;
  }

  Node* holdTarget() {
    try {
      Node* n = resolveSelector(host_.scene(), o_.holdTarget);
      return n->activeInHierarchy() ? n : nullptr;
    } catch (const Error&) {
      return nullptr;
    }
  }

  std::string send(Kind k) {
    switch (k) {
      case Kind::TapTarget: return tapTarget();
      case Kind::TapPoint: return tapPoint();
      case Kind::Swipe: return swipe();
      case Kind::DragControl: return dragControl();
      case Kind::Hold: return hold();
      case Kind::Wait: return wait();
      case Kind::Back:
        // With an ad up, the key goes through the variant that also checks that the ad took it.
        if (adOnScreen()) return backUnderAd();
        host_.pressBack();
        host_.runFrames(1);
        return "back";
      case Kind::Burst: return burst();
      case Kind::Mic: return microphone();
      case Kind::Ads: return ads();
      case Kind::Language: {
        static const char* codes[] = {"ru", "en", "de"};
        std::string code = codes[below(3)];
        host_.setLanguage(code);
        host_.runFrames(1);
        return "language " + code;
      }
    }
    return "nothing";
  }

  Vec2 randomPoint() {
    Vec2 size = UiSystem::screenSize();
    return {float(uniform(0, size.x)), float(uniform(0, size.y))};
  }
  // Values inside braces are evaluated left to right, so x takes the first draw and y the second.
  Vec2 randomFraction(double lo, double hi) { return {float(uniform(lo, hi)), float(uniform(lo, hi))}; }

  // What a press at the point would reach, for the report.
  std::string reach(Vec2 p) {
    if (adOnScreen()) return "the ad on screen";
    // Laid out first so that the hit test works on current positions. Callers ask before they
    // press, because the press may change what lies at the point.
    UiSystem::layout(host_.scene());
    Node* n = EventSystem::pressTargetAt(p);
    if (!n) return "nothing";
    pressed_.insert(n->path());
    return n->path();
  }

  // A press held for `frames` while the pointer moves from a to b.
  void press(Vec2 a, Vec2 b, int frames) {
    host_.pointerDown(a);
    host_.runFrames(1);
    // With frames = 4 the moves land at 1/4, 1/2, 3/4 and the end of the way. With frames = 0 the
    // loop is skipped, yet down and up are still one frame apart.
    for (int i = 1; i <= frames && !host_.ended(); ++i) {
      if (!(a == b)) host_.pointerMove(lerp(a, b, float(i) / float(frames)));
      host_.runFrames(1);
    }
    host_.pointerUp(b);
    host_.runFrames(1);
  }

  // Lists active nodes with an enabled, unremoved handler that `wanted` accepts. Returning at the
  // first match keeps a node with several such handlers from being listed twice.
  std::vector<Node*> activeNodes(bool (*wanted)(const PointerHandler&)) {
    std::vector<Node*> out;
    walk(host_.scene().root(), [&](Node& n) {
      if (!n.activeInHierarchy()) return;
      for (auto& c : n.components())
        if (auto* h = dynamic_cast<const PointerHandler*>(c.get()); h && !c->removed() && c->enabled() && wanted(*h)) {
          out.push_back(&n);
          return;
        }
    });
    return out;
  }

  std::string tapTarget() {
    auto targets = activeNodes([](const PointerHandler& h) { return h.takesPress(); });
    if (targets.empty()) return tapPoint();
    // Prefer a target the press would really reach; a covered one gets the press anyway.
    Node* target = nullptr;
    Vec2 p;
    // Up to six random picks: the first one without a tap problem is taken, and the sixth is taken
    // regardless. So target is set when the loop ends, and p is the point that belongs to it.
    for (int tries = 0; tries < 6 && !target; ++tries) {
      Node* t = targets[size_t(below(int(targets.size())))];
      p = host_.pointInElement(*t, randomFraction(0.25, 0.75));
      if (!host_.tapProblem(*t, p) || tries == 5) target = t;
    }
    // Built before the press, since the press may change or remove the node being named.
    std::string what = "tap " + target->path() + " at " + at(p) + " reaching " + reach(p);
    press(p, p, below(3));
    return what;
  }

  std::string tapPoint() {
    Vec2 p = randomPoint();
    std::string what = "tap " + at(p) + " reaching " + reach(p);
    press(p, p, below(3));
    return what;
  }

  std::string swipe() {
    Vec2 a = randomPoint(), b = randomPoint();
    // 3 to 12 frames of movement.
    int frames = 3 + below(10);
    std::string what = "swipe " + at(a) + " to " + at(b) + " in " + std::to_string(frames) + " frames from " + reach(a);
    press(a, b, frames);
    return what;
  }

  std::string dragControl() {
    auto controls = activeNodes([](const PointerHandler& h) { return h.takesDrag(); });
    Node* n = controls[size_t(below(int(controls.size())))];
    Vec2 a = host_.pointInElement(*n, randomFraction(0.05, 0.95));
    Vec2 b = host_.pointInElement(*n, randomFraction(-0.2, 1.2));  // sometimes past the ends
    int frames = 4 + below(13);
    std::string what = "drag " + n->path() + " " + at(a) + " to " + at(b) + " in " + std::to_string(frames) +
                       " frames from " + reach(a);
    press(a, b, frames);
    return what;
  }

  std::string hold() {
    Node* n = holdTarget();
    Vec2 p = host_.pointInElement(*n, randomFraction(0.3, 0.7));
    // Four holds in five are short, up to 1.2 s; the others last 1.2 to 3 s.
    double seconds = chance(0.8) ? uniform(0.05, 1.2) : uniform(1.2, 3);
    int frames = std::max(1, host_.framesFor(seconds));
    std::string what = "hold " + n->path() + " for " + fmt(seconds) + " s at " + at(p) + " reaching " + reach(p);
    press(p, p, frames);
    return what;
  }

  std::string wait() {
    double r = u01();
    // Three waits in four last 1 to 5 frames, one in five lasts 0.1 to 0.5 s, and the remaining 5%
    // last 0.5 to 2.5 s.
    int frames = r < 0.75 ? 1 + below(5) : r < 0.95 ? host_.framesFor(uniform(0.1, 0.5)) : host_.framesFor(uniform(0.5, 2.5));
    host_.runFrames(frames);
    return "wait " + std::to_string(frames) + " frames";
  }

  std::string microphone() {
    double r = u01();
    if (r < 0.6) {
      // The rounded text is both what the host gets and what the report shows.
      std::string a = fmt(uniform(0.02, 1));
      host_.setMicrophone("tone", a);
      return "mic tone " + a;
    }
    if (r < 0.85) {
      host_.setMicrophone("silence", "");
      return "mic silence";
    }
    // The last 15% of draws set the permission instead, granted about two times in three.
    bool granted = chance(0.67);
    host_.setPermission(granted);
    return granted ? "permission granted" : "permission denied";
  }

  std::string ads() {
    if (adOnScreen()) return closeAd();
    double r = u01();
    std::string fill = r < 0.8 ? "fill" : r < 0.9 ? "nofill" : "second-only";
    host_.setAds(fill);
    return "ads " + fill;
  }

  // Its countdown run out, its close button, or the back key.
  std::string closeAd() {
    double r = u01();
    // One draw split in thirds: the back key, then the finish, then the close. Callers make sure
    // that an ad is on screen.
    if (r < 1.0 / 3) return backUnderAd();
    bool finish = r < 2.0 / 3;
    if (finish) host_.adFinish();
    else host_.adClose();
    host_.runFrames(1);
    return finish ? "ad-finish" : "ad-close";
  }

  // The key belongs to the ad: it closes, and nothing below it moves (no screen comes in, no
  // popup closes, the app goes on).
  std::string backUnderAd() {
    std::vector<bool> active;
    // Taken before the key in the order of screens_, so that both states can be compared by index.
    // Only a screen that turns active breaks the rule; one that turns inactive is let through.
    for (Panel* s : screens_) active.push_back(s->node().activeSelf());
    bool modal = modalOpen();
    host_.pressBack();
    host_.runFrames(1);
    if (host_.ended()) throw Broken{"the back key under a full-screen ad ended the app"};
    if (adOnScreen()) throw Broken{"the back key left the full-screen ad on screen"};
    for (size_t i = 0; i < screens_.size(); ++i)
      if (screens_[i]->node().activeSelf() && !active[i])
        throw Broken{"the back key under a full-screen ad reached the app: " + screensText()};
    if (modal && !modalOpen()) throw Broken{"the back key under a full-screen ad closed the popup below it"};
    return "back under the ad";
  }

  // 2 to 6 quick events, 0 to 4 frames apart, with no settling between them.
  std::string burst() {
    int n = 2 + below(5);
    std::string what = "burst of " + std::to_string(n) + ":";
    for (int i = 0; i < n && !host_.ended(); ++i) {
      what += " " + quickEvent();
      // The gap is drawn and run after the last event too, though the text leaves it out. check()
      // runs once, after the whole burst.
      int gap = below(5);
      if (gap > 0) host_.runFrames(gap);
      what += i + 1 < n ? " +" + std::to_string(gap) + "f;" : "";
    }
    return what;
  }

  std::string quickEvent() {
    // One draw decides the whole choice. With an ad up, values below 0.5 close it. With none,
    // values below 0.2 press back where that is safe and otherwise join those below 0.7 in tapping
    // a screen button. From 0.7 up, or with no button in sight, it is a touch target.
    double r = u01();
    if (adOnScreen() && r < 0.5) return closeAd();
    if (r < 0.2 && backIsSafe()) {
      if (adOnScreen()) return backUnderAd();
      host_.pressBack();
      host_.runFrames(1);
      return "back";
    }
    if (r < 0.7)
      if (Node* button = flowButton()) {
        Vec2 p = host_.pointInElement(*button, randomFraction(0.3, 0.7));
        std::string what = "tap " + button->path() + " reaching " + reach(p);
        press(p, p, 0);
        return what;
      }
    return tapTarget();
  }

  // A screen button in sight, or null.
  Node* flowButton() {
    std::vector<Node*> seen;
    for (auto& sel : o_.flowButtons) {
      try {
        Node* n = resolveSelector(host_.scene(), sel);
        if (n->activeInHierarchy()) seen.push_back(n);
      } catch (const Error&) {
      }
    }
    // The generator is used only when a button is in sight; an empty list must not reach below().
    return seen.empty() ? nullptr : seen[size_t(below(int(seen.size())))];
  }

  // Inactive screens count as settled; an active one must have an alpha of exactly 1.
  bool screensSettled() const {
    for (Panel* s : screens_)
      if (s->node().activeInHierarchy() && s->alpha != 1) return false;
    return true;
  }

  std::string screensText() const {
    std::string out;
    for (Panel* s : screens_) {
      if (!out.empty()) out += ", ";
      out += s->node().path() + (s->node().activeInHierarchy() ? " alpha " + fmt(s->alpha) : " hidden");
    }
    return out;
  }

  bool modalOpen() {
    bool open = false;
    walk(host_.scene().root(), [&](Node& n) {
      if (open || !n.activeInHierarchy()) return;
      for (auto& c : n.components())
        for (const TypeInfo* t : modal_)
          if (!c->removed() && c->enabled() && c->type().isA(*t)) open = true;
    });
    return open;
  }

  void check() {
    if (host_.ended()) throw Broken{"the app ended itself"};
    // A write that failed, a handler that threw: what the app logs as an error, a user meets.
    if (Log::errorCount() > 0) throw Broken{"the app logged an error: " + Log::lastError()};
    // Screen changes fade on scaled time: give them time to end, unless time stands still.
    double since = Time::time();
    // The limit is in scaled time, which does not advance at scale 0, so the loop has to stop
    // there or it could run forever. In that case the shown screens are counted below only if they
    // have already settled.
    while (!screensSettled() && Time::timeScale() > 0 && Time::time() - since <= o_.settleSeconds && !host_.ended())
      host_.runFrames(1);
    if (host_.ended()) throw Broken{"the app ended itself while its screens settled"};
    if (!screensSettled() && Time::timeScale() > 0)
      throw Broken{"the screens did not settle within " + fmt(o_.settleSeconds) + " s: " + screensText()};
    if (screensSettled()) {
      int shown = 0;
      for (Panel* s : screens_) shown += s->shown() ? 1 : 0;
      if (shown != 1) throw Broken{std::to_string(shown) + " screens shown at rest: " + screensText()};
    }
    // An open popup or ad may hold the scale elsewhere; without one it must equal the starting
    // value exactly.
    if (Time::timeScale() != startScale_ && !modalOpen() && !adOnScreen())
      throw Broken{"the time scale is " + fmt(Time::timeScale()) + " with no popup or ad open (it started at " +
                   fmt(startScale_) + ")"};
    size_t nodes = host_.scene().nodeCount();
    peakNodes_ = std::max(peakNodes_, nodes);
    // With 300 nodes at the start and a slack of 200, 500 nodes pass and 501 break the rule.
    if (nodes > startNodes_ + o_.nodeSlack)
      throw Broken{std::to_string(nodes) + " scene nodes, more than the " + std::to_string(startNodes_) + " at the start + " +
                   std::to_string(o_.nodeSlack)};
  }

  void remember(const std::string& event) {
    recent_.push_back(event);
    if (recent_.size() > kRecent) recent_.pop_front();
  }

  // Takes the outcome by value, keeps its event count, and returns it with exit code 1 and the
  // message filled in.
  MonkeyOutcome fail(MonkeyOutcome r, const std::string& where, const std::string& what) {
    r.exitCode = 1;
    r.message = "monkey: seed " + std::to_string(o_.seed) + ", " + where + " broke an invariant: " + what;
    std::fprintf(out_, "%s\n", r.message.c_str());
    for (auto& e : recent_) std::fprintf(out_, "monkey:   before it: %s\n", e.c_str());
    auto log = Log::lines();
    // Starts at 18 for a log of 30 lines, which leaves the last 12. Comparing sizes first avoids
    // an unsigned subtraction that would wrap on a shorter log.
    for (size_t i = log.size() > kRecent ? log.size() - kRecent : 0; i < log.size(); ++i)
      std::fprintf(out_, "monkey:   log: %s\n", log[i].c_str());
    // A failure at the start has run 0 events, so the count is raised to 1 for the replay.
    std::fprintf(out_, "monkey:   replay: --monkey %ld --seed %llu on a fresh data folder with the same flags\n",
                 std::max(1L, r.eventsRun), (unsigned long long)o_.seed);
    return r;
  }

  static constexpr size_t kRecent = 12;

  DriverHost& host_;
  const MonkeyOptions& o_;
  std::FILE* out_;
  std::mt19937_64 rng_;
  std::vector<const TypeInfo*> modal_;
  std::vector<Panel*> screens_;  // they live as long as the scene
  float startScale_ = 1;
  size_t startNodes_ = 0, peakNodes_ = 0;
  // A set, so the summary counts a node path once however often it was pressed.
  std::set<std::string> pressed_;
  std::deque<std::string> recent_;
};

}  // namespace

MonkeyOutcome runMonkey(DriverHost& host, const MonkeyOptions& options, std::FILE* out) {
  return Monkey(host, options, out).run();
}

}  // namespace gb
