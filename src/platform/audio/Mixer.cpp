#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <speex/speex_resampler.h>

#include "platform/Error.h"
#include "platform/device/Log.h"

namespace gb {

namespace {
// The resampler's quality: 4 of speexdsp's 0 to 10 keeps what folds back below -80 dB of the
// tone at a fifth of the cost of 10.
constexpr int kQuality = 4;
constexpr spx_uint32_t kRatioDenominator = 1000;  // pitch steps of 0.001
// A clip starts at silence when its first two samples are within -46 dBFS: no step to hear,
// neither in its level nor in its slope (a loud tone that starts at a zero crossing clicks too).
constexpr float kSilentStart = 0.005f;
constexpr std::array<float, 256> kZeros{};  // what the resampler reads past the end of a clip

float fadeInGain(size_t left) { return 1.0f - float(left - 1) / float(kFadeFrames); }  // left >= 1
float fadeOutGain(size_t i) { return 1.0f - float(i + 1) / float(kFadeFrames); }
}  // namespace

void SoundChannel::ResamplerDeleter::operator()(SpeexResamplerState_* s) const { speex_resampler_destroy(s); }

SoundChannel::SoundChannel(Mixer* mixer) : mixer_(mixer) {}

SoundChannel::~SoundChannel() {
  if (mixer_) mixer_->remove(this);
}

std::unique_lock<std::mutex> SoundChannel::guard() const {
  return mixer_ ? std::unique_lock(mixer_->mutex_) : std::unique_lock<std::mutex>();
}

void SoundChannel::setClip(std::shared_ptr<AudioClip> clip) {
  auto lock = guard();
  fadeOut();
  clip_.swap(clip);
  end();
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
  if (pitch > 0) pitch = std::clamp(pitch, kMinPitch, kMaxPitch);
  if (pitch == pitch_) return;
  if (sounding() && pitch <= 0) fadeOut();  // holds in place: out in a fade, back in with one
  if (playing_ && pitch_ <= 0 && pitch > 0 && heard_) fadeIn_ = kFadeFrames;
  pitch_ = pitch;
  if (pitch_ <= 0) return;
  if (resampling_) return setRatio();
  if (pitch_ == 1 || !playing_) return;
  // From copying to resampling in the middle of a sound: the copy fades out while the resampled
  // sound, from the same place, fades in.
  if (heard_) {
    size_t feed = feed_;
    double pos = pos_;
    fadeOut();
    if (!playing_) return;  // it came to its end within the fade
    feed_ = feed;
    pos_ = pos;
    fadeIn_ = kFadeFrames;
  }
  startResampling();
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
  // A clip still being converted is waited for here, never under the lock the mixer's thread takes.
  if (auto c = clip()) c->samples();
  auto lock = guard();
  fadeOut();
  feed_ = 0;
  pos_ = 0;
  playing_ = clip_ && clip_->sampleCount() > 0;
  heard_ = false;
  gain_ = targetGain();
  if (playing_) {
    ClipSamples head = clip_->samples();
    bool silent = true;
    for (size_t i = 0; i < std::min<size_t>(2, head.size()); ++i) silent = silent && std::fabs(head[i]) <= kSilentStart;
    fadeIn_ = silent ? 0 : kFadeFrames;
  }
  resampling_ = false;
  if (playing_ && pitch_ > 0 && pitch_ != 1) startResampling();
}

void SoundChannel::stop() {
  auto lock = guard();
  fadeOut();
  end();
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

void SoundChannel::startResampling() {
  if (!resampler_) {
    int err = 0;
    resampler_.reset(speex_resampler_init_frac(1, kRatioDenominator, kRatioDenominator, AudioClip::kRate,
                                               AudioClip::kRate, kQuality, &err));
    if (!resampler_) throw Error(std::string("sound channel: no resampler: ") + speex_resampler_strerror(err));
    // Its tables grow to the longest filter once, here, so that later pitches allocate nothing.
    for (float r : {1.99f, 3.99f, 7.99f, kMaxPitch}) {
      auto num = spx_uint32_t(std::lround(r * kRatioDenominator));
      speex_resampler_set_rate_frac(resampler_.get(), num, kRatioDenominator, num, kRatioDenominator);
    }
  }
  resampling_ = true;
  setRatio();
  speex_resampler_reset_mem(resampler_.get());
  speex_resampler_skip_zeros(resampler_.get());  // the first output is the clip's sample at feed_
}

void SoundChannel::setRatio() {
  auto num = spx_uint32_t(std::lround(double(pitch_) * kRatioDenominator));
  speex_resampler_set_rate_frac(resampler_.get(), num, kRatioDenominator, num, kRatioDenominator);
  ratio_ = double(num) / kRatioDenominator;
}

void SoundChannel::voice(float* out, size_t frames) {
  size_t done = 0;
  const ClipSamples s = clip_ ? clip_->samples() : ClipSamples();
  const size_t n = s.size();
  while (sounding() && done < frames) {
    size_t want = frames - done;
    if (!loop_) want = std::min(want, size_t(std::ceil((double(n) - pos_) / (resampling_ ? ratio_ : 1.0) - 1e-9)));
    if (want == 0) {
      end();
      break;
    }
    if (feed_ >= n && loop_) feed_ = 0;
    if (!resampling_) {
      size_t k = std::min(want, n - feed_);
      s.read(feed_, k, out + done);
      feed_ += k;
      pos_ = double(feed_);
      done += k;
    } else {
      bool past = feed_ >= n;
      auto in = spx_uint32_t(past ? kZeros.size() : std::min(n - feed_, input_.size()));
      if (!past) s.read(feed_, in, input_.data());
      auto got = spx_uint32_t(want);
      speex_resampler_process_float(resampler_.get(), 0, past ? kZeros.data() : input_.data(), &in, out + done, &got);
      if (!past) feed_ += in;
      pos_ += double(got) * ratio_;
      if (loop_) pos_ = std::fmod(pos_, double(n));
      done += got;
    }
    if (!loop_ && pos_ >= double(n) - 1e-9) end();
  }
  std::fill(out + done, out + frames, 0.0f);
  if (done > 0) heard_ = true;
}

void SoundChannel::end() {
  playing_ = false;
  pos_ = 0;
}

void SoundChannel::fadeOut() {
  if (!sounding() || !heard_) return;  // nothing heard yet: nothing to fade
  std::array<float, kFadeFrames> next;
  voice(next.data(), next.size());
  for (size_t i = 0; i < kFadeFrames; ++i) {
    float v = next[i] * fadeOutGain(i);
    if (fadeIn_ > i) v *= fadeInGain(fadeIn_ - i);
    // A fade still running carries on under the new one.
    next[i] = v + (tailAt_ + i < kFadeFrames ? tail_[tailAt_ + i] : 0.0f);
  }
  tail_ = next;
  tailAt_ = 0;
  fadeIn_ = 0;
}

void SoundChannel::render(float* out, size_t frames) {
  const float target = targetGain();
  const float glide = 1.0f / float(kFadeFrames);
  if (quiet() && silentInHistory_ >= kHistory) {
    gain_ = target;  // an idle channel: its history would only take more zeros
    return;
  }
  for (size_t at = 0; at < frames; at += kBlock) {
    const size_t n = std::min(kBlock, frames - at);
    const bool silent = quiet();
    silentInHistory_ = silent ? std::min(kHistory, silentInHistory_ + n) : 0;
    if (silent) {
      gain_ = target;
      std::fill_n(block_.begin(), n, 0.0f);
    } else {
      voice(block_.data(), n);
      for (size_t i = 0; i < n; ++i) {
        float v = block_[i];
        if (fadeIn_ > 0) v *= fadeInGain(fadeIn_--);
        if (tailAt_ < kFadeFrames) v += tail_[tailAt_++];
        gain_ = gain_ < target ? std::min(target, gain_ + glide) : std::max(target, gain_ - glide);
        block_[i] = v * gain_;
        out[at + i] += block_[i];
      }
    }
    for (size_t i = 0; i < n; ++i) {
      history_[historyAt_] = block_[i];
      historyAt_ = (historyAt_ + 1) % kHistory;
    }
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
  // A channel that goes while it sounds still fades out, here.
  c->fadeOut();
  std::array<float, kFadeFrames> tail{};
  for (size_t i = 0; i < kFadeFrames; ++i) {
    if (c->tailAt_ + i < kFadeFrames) tail[i] = c->tail_[c->tailAt_ + i] * c->gain_;
    if (orphanAt_ + i < kFadeFrames) tail[i] += orphanTail_[orphanAt_ + i];
  }
  orphanTail_ = tail;
  orphanAt_ = 0;
}

size_t Mixer::channelCount() const {
  std::lock_guard lock(mutex_);
  return channels_.size();
}

double Mixer::secondsUntilNextEnd() const {
  std::lock_guard lock(mutex_);
  double soonest = std::numeric_limits<double>::infinity();
  for (const SoundChannel* c : channels_)
    if (c->sounding() && !c->loop_ && c->clip_) {
      double speed = c->resampling_ ? c->ratio_ : 1.0;
      soonest = std::min(soonest, (double(c->clip_->sampleCount()) - c->pos_) / speed / AudioClip::kRate);
    }
  return std::max(0.0, soonest);
}

void Mixer::mix(float* out, size_t frames) {
  std::fill_n(out, frames, 0.0f);
  {
    std::lock_guard lock(mutex_);
    for (SoundChannel* c : channels_) c->render(out, frames);
    for (size_t i = 0; i < frames && orphanAt_ < kFadeFrames; ++i) out[i] += orphanTail_[orphanAt_++];
  }
  for (size_t i = 0; i < frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace gb
