/*
 * Keeps the one ad on screen in current_, guarded by mutex_. present fills it and posts a
 * countdown task to the worker; end empties it and posts the closing callbacks. Callbacks run on
 * the worker with mutex_ released, so they may call back into this class.
 */
#include "platform/adnet/FullScreenAd.h"

#include <algorithm>

namespace gb {

FullScreenAd::FullScreenAd(SdkWorker& worker) : worker_(worker) {}

bool FullScreenAd::present(Show show) {
  std::lock_guard lock(mutex_);
  if (current_) return false;
  // A posted countdown cannot be withdrawn, so it carries its session number. If ad 1 of 5 seconds
  // is closed at second 2 and ad 2 opens at second 3, the task due at second 5 finds session 2 and
  // does nothing.
  uint64_t session = nextSession_++;
  double length = show.length;
  current_ = Current{std::move(show), session, worker_.clock().now(), false};
  if (length > 0) worker_.postAfter(length, [this, session] { countdownOver(session); });
  return true;
}

bool FullScreenAd::showing() const {
  std::lock_guard lock(mutex_);
  return current_.has_value();
}

std::optional<AdOverlay> FullScreenAd::overlay() const {
  AdOverlay o;
  if (!overlay(o)) return std::nullopt;
  return o;
}

bool FullScreenAd::overlay(AdOverlay& o) const {
  std::lock_guard lock(mutex_);
  if (!current_) return false;
  o.kind = current_->show.kind;
  o.title.assign(current_->show.title);
  o.secondsLeft = 0;
  if (!current_->rewarded && current_->show.length > 0)
    o.secondsLeft = std::max(0.0, current_->startedAt + current_->show.length - worker_.clock().now());
  o.closeButton = true;
  o.area = kFullScreen;
  o.closeRect = kCloseButton;
  return true;
}

bool FullScreenAd::pointerDown(float x, float y) {
  if (!showing()) return false;
  if (kCloseButton.contains(x, y)) closeNow();
  return true;
}

bool FullScreenAd::closeNow() { return end(false); }
bool FullScreenAd::finishNow() { return end(true); }

bool FullScreenAd::end(bool finish) {
  std::optional<Current> ended;
  {
    std::lock_guard lock(mutex_);
    if (!current_) return false;
    ended.swap(current_);
  }
  // A countdown that already paid out is not paid again, and a length of 0 earns nothing even
  // through finishNow.
  bool reward = finish && !ended->rewarded && ended->show.length > 0;
  bool rewarded = ended->rewarded || reward;
  worker_.post([show = std::move(ended->show), reward, rewarded] {
    if (reward && show.onReward) show.onReward();
    if (show.onClose) show.onClose(rewarded);
  });
  return true;
}

void FullScreenAd::countdownOver(uint64_t session) {
  std::function<void()> onReward;
  {
    std::lock_guard lock(mutex_);
    if (!current_ || current_->session != session || current_->rewarded) return;
    // Set under the lock before the callback runs, so a close from now on reports true and
    // finishNow cannot reward twice.
    current_->rewarded = true;
    onReward = current_->show.onReward;
  }
  if (onReward) onReward();
}

}  // namespace gb
