#include "uifx/VAnimator.h"

#include <cmath>
#include <string>

#include "platform/device/Random.h"
#include "platform/rx/Timers.h"
#include "platform/tween/Tween.h"

namespace gb {

void VAnimator::Frame::describe(TypeBuilder<Frame>& t) {
  t.field("sprite", &Frame::sprite);
  t.field("timeMin", &Frame::timeMin);
  t.field("timeMax", &Frame::timeMax);
}

GB_REGISTER_COMPONENT(VAnimator, Component) {
  t.field("isBadCutSize", &VAnimator::isBadCutSize);
  t.field("loopCount", &VAnimator::loopCount);
  t.field("image", &VAnimator::image);
  t.field("frameList", &VAnimator::frameList);
  t.field("currentFrame", &VAnimator::currentFrame);
  t.field("currentLoopCount", &VAnimator::currentLoopCount);
}

namespace {
constexpr float kFadeSeconds = 0.2f;
}

void VAnimator::onEnable() {
  dis = SubscriptionBag{};
  if (!image) image.reset(getComponent<Image>());
  if (!image) throw Error("VAnimator on " + node().path() + " needs an Image");
  currentFrame = 0;
  currentLoopCount = 0;
  image->setColor({1, 1, 1, 1});
  if (frameList.empty()) throw Error("VAnimator on " + node().path() + " has no frames");
  PlayAnima();
}

void VAnimator::PlayAnima() {
  if (currentFrame < 0 || size_t(currentFrame) >= frameList.size())
    throw Error("VAnimator on " + node().path() + " has no frame " + std::to_string(currentFrame));
  const Frame& f = frameList[size_t(currentFrame)];
  Image& img = *image;
  img.setSprite(f.sprite);
  if (isBadCutSize) img.setNativeSize();
  double t = std::round(double(Random::rangeFloat(f.timeMin, f.timeMax)) * 1000.0) / 1000.0;
  dis.clear();  // the step that got here has fired: without this the bag grows by one a frame
  dis.add(Timers::after(t, [this] { frameStep(); }));
}

void VAnimator::StopAnima() { dis.clear(); }

void VAnimator::frameStep() {
  ++currentFrame;
  if (size_t(currentFrame) < frameList.size()) return PlayAnima();
  currentFrame = 0;
  ++currentLoopCount;
  if (loopCount == 0 || currentLoopCount < loopCount) return PlayAnima();
  // The last frame stays on show during the fade: currentFrame points at the start only.
  fadeOut();
}

void VAnimator::fadeOut() {
  Image* img = &*image;
  auto setAlpha = [img](const float& a) { img->color.a = a; };
  Tweens::to<float>(img->color.a, 0.f, kFadeSeconds, setAlpha, img);
  // Not in dis: disabling during the fade does not cancel the deactivation.
  bindToLifetime(Timers::after(kFadeSeconds, [this] { node().setActive(false); }));
}

}  // namespace gb
