#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/Error.h"
#include "platform/device/Log.h"

namespace gb {

SoundChannel::SoundChannel(Mixer* mixer) : mixer_(mixer) {}

SoundChannel::~SoundChannel() {
  if (mixer_) mixer_->remove(this);
}

std::unique_lock<std::mutex> SoundChannel::guard() const {
  return mixer_ ? std::unique_lock(mixer_->mutex_) : std::unique_lock<std::mutex>();
}

void SoundChannel::setClip(std::shared_ptr<AudioClip> clip) {
  auto lock = guard();
  clip_.swap(clip);
  playing_ = false;
  pos_ = 0;
  lock.unlock();  // the old clip, if this was its last holder, is freed here, outside the lock
}

std::shared_ptr<AudioClip> SoundChannel::clip() const {
  auto lock = guard();
  return clip_;
}

void SoundChannel::setVolume(float volume) {
  if (!std::isfinite(volume))
    throw Error("sound channel: volume " + std::to_string(volume) + " is not a number");
  auto lock = guard();
  volume_ = std::clamp(volume, 0.0f, 1.0f);
}

float SoundChannel::volume() const {
  auto lock = guard();
  return volume_;
}

void SoundChannel::setPitch(float pitch) {
  if (!std::isfinite(pitch))
    throw Error("sound channel: pitch " + std::to_string(pitch) + " is not a number");
  auto lock = guard();
  pitch_ = pitch;
}

float SoundChannel::pitch() const {
  auto lock = guard();
  return pitch_;
}

void SoundChannel::setLoop(bool loop) {
  auto lock = guard();
  loop_ = loop;
}

bool SoundChannel::loop() const {
  auto lock = guard();
  return loop_;
}

void SoundChannel::setMute(bool mute) {
  auto lock = guard();
  mute_ = mute;
}

bool SoundChannel::mute() const {
  auto lock = guard();
  return mute_;
}

void SoundChannel::play() {
  auto lock = guard();
  pos_ = 0;
  playing_ = clip_ && clip_->sampleCount() > 0;
}

void SoundChannel::stop() {
  auto lock = guard();
  playing_ = false;
  pos_ = 0;
}

bool SoundChannel::isPlaying() const {
  auto lock = guard();
  return playing_;
}

double SoundChannel::time() const {
  auto lock = guard();
  return pos_ / AudioClip::kRate;
}

size_t SoundChannel::latestOutput(float* out, size_t n) const {
  auto lock = guard();
  n = std::min(n, kHistory);
  size_t start = (historyAt_ + kHistory - n) % kHistory;
  size_t first = std::min(n, kHistory - start);
  std::copy_n(history_.begin() + start, first, out);
  std::copy_n(history_.begin(), n - first, out + first);
  return n;
}

void SoundChannel::render(float* out, size_t frames) {
  const float* s = clip_ ? clip_->samples().data() : nullptr;
  const size_t n = clip_ ? clip_->sampleCount() : 0;
  const float gain = mute_ ? 0.0f : volume_;
  for (size_t i = 0; i < frames; ++i) {
    float v = 0;
    if (playing_ && pitch_ > 0) {
      size_t k = size_t(pos_);
      float frac = float(pos_ - double(k));
      float a = s[k];
      float b = k + 1 < n ? s[k + 1] : (loop_ ? s[0] : a);
      v = (a + (b - a) * frac) * gain;
      pos_ += pitch_;
      if (pos_ >= double(n)) {
        if (loop_) {
          pos_ = std::fmod(pos_, double(n));
        } else {
          playing_ = false;
          pos_ = 0;
        }
      }
    }
    out[i] += v;
    history_[historyAt_] = v;
    historyAt_ = (historyAt_ + 1) % kHistory;
  }
}

Mixer& Mixer::shared() {
  static Mixer* mixer = new Mixer;  // never destroyed: channels of static services may outlive main
  return *mixer;
}

Mixer::~Mixer() {
  std::lock_guard lock(mutex_);
  if (!channels_.empty())
    Log::error("mixer destroyed with " + std::to_string(channels_.size()) + " channels still open");
  for (SoundChannel* c : channels_) c->mixer_ = nullptr;
}

std::unique_ptr<SoundChannel> Mixer::createChannel() {
  std::unique_ptr<SoundChannel> c(new SoundChannel(this));
  std::lock_guard lock(mutex_);
  channels_.push_back(c.get());
  return c;
}

void Mixer::remove(SoundChannel* c) {
  std::lock_guard lock(mutex_);
  std::erase(channels_, c);
}

size_t Mixer::channelCount() const {
  std::lock_guard lock(mutex_);
  return channels_.size();
}

double Mixer::secondsUntilNextEnd() const {
  std::lock_guard lock(mutex_);
  double soonest = std::numeric_limits<double>::infinity();
  for (const SoundChannel* c : channels_)
    if (c->playing_ && !c->loop_ && c->pitch_ > 0 && c->clip_)
      soonest = std::min(soonest, (double(c->clip_->sampleCount()) - c->pos_) / c->pitch_ / AudioClip::kRate);
  return std::max(0.0, soonest);
}

void Mixer::mix(float* out, size_t frames) {
  std::fill_n(out, frames, 0.0f);
  {
    std::lock_guard lock(mutex_);
    for (SoundChannel* c : channels_) c->render(out, frames);
  }
  for (size_t i = 0; i < frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace gb
