/*
 * Moves an interface element between numbered states by reacting to an observable value. Enabling
 * binds `state` to Animation, which starts up to three tweens towards the chosen record, and the
 * static calls find animators by group name and write `state`. SetDefault writes the properties
 * directly and only then stores 0. Both static calls work on a list gathered beforehand and
 * recheck each reference, since changing one node may run code that removes another.
 */
#include "uifx/VUIAnimator.h"

#include <cmath>
#include <exception>
#include <initializer_list>
#include <string>

#include "platform/device/Log.h"
#include "platform/scene/Scene.h"

namespace gb {

void VUIAnimator::State::describe(TypeBuilder<State>& t) {
  t.field("time", &State::time);
  t.field("pos", &State::pos);
  t.field("scale", &State::scale);
  t.field("color", &State::color);
  t.field("ease", &State::ease);
  t.field("active", &State::active);
  t.field("posWorld", &State::posWorld);
}

GB_REGISTER_COMPONENT(VUIAnimator, Component) {
  t.field("isScene", &VUIAnimator::isScene);
  t.field("nameAnimator", &VUIAnimator::nameAnimator);
  t.field("stateList", &VUIAnimator::stateList);
  t.field("state", &VUIAnimator::state);
  t.field("image", &VUIAnimator::image);
  t.field("rectTrans", &VUIAnimator::rectTrans);
}

namespace {

constexpr float kSentinelDistance = 0.00001f;

// Euclidean distance over all components, below the tolerance.
bool within(std::initializer_list<float> offsets) {
  float sq = 0;
  for (float d : offsets) sq += d * d;
  return std::sqrt(sq) < kSentinelDistance;
}
bool isSentinel(Vec2 v) { return within({v.x + 1, v.y + 1}); }
bool isSentinel(Vec3 v) { return within({v.x + 1, v.y + 1, v.z + 1}); }
// Transparent black means "leave it", so a fade-out has to keep some colour: (1, 1, 1, 0) lies
// about 1.73 from the sentinel and is animated.
bool isSentinel(Color c) { return within({c.r, c.g, c.b, c.a}); }

}  // namespace

// The negative test comes before the cast to size_t. The reference points into stateList and lasts
// only until the list changes.
const VUIAnimator::State& VUIAnimator::record(int index) const {
  if (index < 0 || size_t(index) >= stateList.size())
    throw Error("VUIAnimator \"" + nameAnimator + "\" on " + node().path() + " has no state " +
                std::to_string(index) + " (" + std::to_string(stateList.size()) + " states)");
  return stateList[size_t(index)];
}

bool VUIAnimator::inNamedScene() const {
  const Scene* s = node().scene();
  return s != nullptr && !s->name().empty();
}

void VUIAnimator::Init() {
  // An image that is already set skips this block, so a later enable keeps the current state and
  // rectangle.
  if (!image) {
    Image* own = getComponent<Image>();
    if (!own) throw Error("VUIAnimator \"" + nameAnimator + "\" on " + node().path() + " needs an Image");
    image.reset(own);
    rectTrans.reset(&own->node());
    state.setForce(0);
    isScene = inNamedScene();
  }
  bindUntilDisable(state.subscribe([this](const int& x) { Animation(x); }));
}

void VUIAnimator::Animation(int x) {
  // Differs from r when Animation is called directly with an x other than the current state.
  const State& now = record(state.value());
  const State r = record(x);  // a copy: activating the node may run code that edits the list
  bool movePos = !isSentinel(r.pos), moveScale = !isSentinel(r.scale), paint = !isSentinel(r.color);
  // Resolved only when needed: a state made of sentinels works without image or rectangle.
  Node* rect = movePos || moveScale ? &rectTrans.deref() : nullptr;
  Image* img = paint ? &image.deref() : nullptr;

  if (now.active) node().setActive(true);
  // A paused tween does not complete, so an interrupted move cannot hide the node later. A
  // property the new state leaves alone stops where it was.
  for (TweenPtr* t : {&posTween, &scaleTween, &colorTween})
    if (*t && (*t)->isPlaying()) (*t)->pause();

  if (movePos) {
    auto set = [rect](const Vec2& p) { rect->setAnchoredPosition(p); };
    posTween = Tweens::to<Vec2>(rect->rect().anchoredPosition, r.pos, r.time, set, rect);
    posTween->setEase(r.ease);
  }
  if (moveScale) {
    auto set = [rect](const Vec3& s) { rect->setLocalScale(s); };
    scaleTween = Tweens::to<Vec3>(rect->localScale(), r.scale, r.time, set, rect);
    scaleTween->setEase(r.ease);
  }
  if (paint) {
    auto set = [img](const Color& c) { img->setColor(c); };
    colorTween = Tweens::to<Color>(img->color, r.color, r.time, set, img);
    colorTween->setEase(r.ease);
  }
  if (posTween) {
    posTween->onComplete([self = Ref<VUIAnimator>(this)] {
      VUIAnimator* a = self.get();
      // Judged by the state at the move's end, which may no longer be x.
      if (a && !a->record(a->state.value()).active) a->node().setActive(false);
    });
  }
}

std::vector<Ref<VUIAnimator>> VUIAnimator::everyInstance() {
  std::vector<Ref<VUIAnimator>> out;
  if (Scene* s = Scene::current())
    for (VUIAnimator* a : s->findAll<VUIAnimator>(true)) out.emplace_back(a);
  return out;
}

void VUIAnimator::SetState(const std::string& nameAnimator, int stateAnimator) {
  for (auto& ref : everyInstance()) {
    VUIAnimator* a = ref.get();
    if (!a) continue;
    // Template components never run, so one that was never set up is judged by where it is now.
    if (!a->image) a->isScene = a->inNamedScene();
    if (!a->isScene || a->nameAnimator != nameAnimator) continue;
    // Activation comes first because the first enable forces state 0. In the other order that
    // would overwrite the requested number; this way a 1 arrives as a change from 0.
    a->node().setActive(true);
    a->state.set(stateAnimator);
  }
}

void VUIAnimator::SetDefault(const std::string& nameAnim) {
  for (auto& ref : everyInstance()) {
    VUIAnimator* a = ref.get();
    if (!a || a->nameAnimator != nameAnim || a->stateList.empty()) continue;
    try {
      // One that was never enabled snaps what its first enable will take: its own node's image.
      Image* img = a->image ? a->image.get() : a->getComponent<Image>();
      if (!img) throw Error("needs an Image");
      Node& rect = a->rectTrans ? *a->rectTrans : img->node();
      const State r = a->stateList.front();
      rect.setAnchoredPosition(r.pos);
      rect.setLocalScale(r.scale);
      img->setColor(r.color);
      // Stored last, so a transition this change starts finds the element already at its target.
      a->state.set(0);
    } catch (const std::exception& e) {
      Log::error("VUIAnimator.SetDefault(\"" + nameAnim + "\") on " + a->node().path() + ": " + e.what());
    }
  }
}

}  // namespace gb
