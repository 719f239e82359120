/*
 * Generates a scripted signal sample by sample and pushes it into the sink given to start().
 * feed() turns elapsed time into a sample count and prime() can send one block early; both go
 * through push(), which draws from next(). mutex_ stays held while the sink receives samples, so
 * the sink must not call back into a locking method here on that thread.
 */
#include "platform/backend/headless/ScriptedMic.h"

#include <cmath>
#include <numbers>

#include "platform/audio/Microphone.h"

namespace gb {

ScriptedMic::ScriptedMic() { block_.reserve(4096); }

void ScriptedMic::hearSilence() {
  std::lock_guard lock(mutex_);
  kind_ = Kind::Silence;
}

void ScriptedMic::hearTone(float amplitude, float hertz, Shape shape) {
  std::lock_guard lock(mutex_);
  kind_ = Kind::Tone;
  amplitude_ = amplitude;
  hertz_ = hertz;
  shape_ = shape;
}

void ScriptedMic::hearClip(std::shared_ptr<AudioClip> clip) {
  std::lock_guard lock(mutex_);
  // An empty clip must not become Kind::Clip, since next() would take a remainder by zero.
  kind_ = clip && clip->sampleCount() > 0 ? Kind::Clip : Kind::Silence;
  clip_ = std::move(clip);
  clipAt_ = 0;
}

void ScriptedMic::hearNothing() {
  std::lock_guard lock(mutex_);
  kind_ = Kind::Nothing;
}

void ScriptedMic::unplug() {
  std::lock_guard lock(mutex_);
  present_ = false;
  sink_ = nullptr;
}

void ScriptedMic::plugIn() {
  std::lock_guard lock(mutex_);
  present_ = true;
}

bool ScriptedMic::start(Microphone& sink) {
  std::lock_guard lock(mutex_);
  if (!present_) return false;
  sink_ = &sink;
  // Only the delivery state starts afresh; t_ and clipAt_ run on, so a restart continues the
  // signal.
  owed_ = 0;
  delivered_ = false;
  return true;
}

void ScriptedMic::stop() {
  std::lock_guard lock(mutex_);
  sink_ = nullptr;
}

float ScriptedMic::next() {
  uint64_t t = t_++;
  switch (kind_) {
    case Kind::Tone: {
      if (shape_ == Shape::Constant) return amplitude_;
      double phase = std::fmod(double(t) * hertz_ / Microphone::kRate, 1.0);
      if (shape_ == Shape::Square) return phase < 0.5 ? amplitude_ : -amplitude_;
      return amplitude_ * float(std::sin(2 * std::numbers::pi * phase));
    }
    case Kind::Clip: {
      float v = clip_->samples()[clipAt_];
      clipAt_ = (clipAt_ + 1) % clip_->sampleCount();
      return v;
    }
    default:
      return 0.0f;
  }
}

void ScriptedMic::push(size_t n) {
  if (!sink_ || kind_ == Kind::Nothing || n == 0) return;
  block_.resize(n);
  for (float& v : block_) v = next();
  delivered_ = true;
  sink_->push(block_.data(), n);
}

void ScriptedMic::feed(double seconds) {
  std::lock_guard lock(mutex_);
  if (!sink_ || !(seconds > 0) || !std::isfinite(seconds)) return;
  owed_ += seconds * Microphone::kRate;
  double whole = std::floor(owed_ + 1e-9);
  if (whole <= 0) return;
  // Paid off even when nothing is delivered, so that a later signal does not begin with a burst of
  // overdue samples.
  owed_ -= whole;
  if (owed_ < 0) owed_ = 0;
  if (kind_ == Kind::Nothing) return;
  push(size_t(whole));
}

void ScriptedMic::prime() {
  std::lock_guard lock(mutex_);
  if (!sink_ || delivered_ || kind_ == Kind::Nothing) return;
  push(kDeviceBlock);
  // From zero this leaves -512: a following feed worth 735 samples brings owed_ to 223 and pushes
  // just those.
  owed_ -= double(kDeviceBlock);  // paid back by the next feeds, so totals follow the clock
}

}  // namespace gb
