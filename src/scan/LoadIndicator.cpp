/*
 * Drives two independent animations for each showing: an endless spin of one node and a repeating
 * fill cycle on two circles. onEnable resets the visuals and starts both, a timer repeats the
 * cycle, and each fill's completion starts the matching drain. The tweens and the timer are kept
 * in members so that onDisable can end them.
 */
#include "scan/LoadIndicator.h"

#include "platform/rx/Timers.h"

namespace gb {

GB_REGISTER_COMPONENT(LoadIndicator, Component) {
  t.field("timeRotation", &LoadIndicator::timeRotation);
  t.field("timeFill", &LoadIndicator::timeFill);
  t.field("indicatorTrans", &LoadIndicator::indicatorTrans);
  t.field("circleL", &LoadIndicator::circleL);
}

namespace {
Image& circle(const std::vector<Ref<Image>>& circles, size_t i) {
  if (i >= circles.size()) throw Error("LoadIndicator: circleL needs two images");
  return *circles[i];
}

TweenPtr fill(Image& image, float from, float to, float seconds) {
  Ref<Image> target(&image);
  auto t = Tweens::to<float>(from, to, seconds, [target](const float& a) { target->setFillAmount(a); }, &image);
  t->setEase(Ease::Linear);
  return t;
}
}  // namespace

void LoadIndicator::onEnable() {
  dis = SubscriptionBag();
  Node& spinner = *indicatorTrans;
  spinner.setLocalEuler({0, 0, 0});
  circle(circleL, 0).setFillAmount(0);
  circle(circleL, 1).setFillAmount(0);

  Ref<Node> target(&spinner);
  // A full turn at linear speed ends where it began, so the jump from -360 back to 0 between loops
  // can't be seen.
  tween = Tweens::to<Vec3>({0, 0, 0}, {0, 0, -360}, timeRotation,
                           [target](const Vec3& e) { target->setLocalEuler(e); }, &spinner);
  tween->setEase(Ease::Linear).setLoops(-1);

  fillCycle();
  dis.add(Timers::interval(2 * timeFill, [this] { fillCycle(); }));
}

void LoadIndicator::onDisable() {
  if (tween) tween->kill();
  tween.reset();
  dis.clear();
  // A fill left running would write the last showing's circle into the next one.
  for (auto& f : fills_) f->kill();
  fills_.clear();
}

void LoadIndicator::fillCycle() {
  Ref<Image> first(&circle(circleL, 0)), second(&circle(circleL, 1));
  // Read once per cycle, so the fill and its drain take the same time even if timeFill changes in
  // between.
  float seconds = timeFill;
  // Killed with the showing, so the completion runs only while this component is enabled.
  track(fill(*first, first->fillAmount, 1, seconds));
  // track has just put the new fill last, so back() is the tween that needs the completion.
  fills_.back()->onComplete([this, first, second, seconds] {
    first->setFillAmount(0);
    second->setFillAmount(1);
    track(fill(*second, 1, 0, seconds));
  });
}

void LoadIndicator::track(TweenPtr f) {
  // Finished tweens are dropped at each addition, which keeps the list from growing during a long
  // showing.
  std::erase_if(fills_, [](const TweenPtr& t) { return !t->isActive(); });
  fills_.push_back(std::move(f));
}

}  // namespace gb
