#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gb {

// A clip's samples, read as floats in [-1, 1] whichever way the clip holds them.
class ClipSamples {
 public:
  ClipSamples() = default;
  ClipSamples(std::span<const int16_t> pcm, std::span<const float> floats) : pcm_(pcm), floats_(floats) {}
  size_t size() const { return pcm_.empty() ? floats_.size() : pcm_.size(); }
  bool empty() const { return size() == 0; }
  float operator[](size_t i) const { return pcm_.empty() ? floats_[i] : float(pcm_[i]) * kFromPcm; }
  void read(size_t from, size_t n, float* out) const;  // samples [from, from + n) into out
  std::vector<float> floats() const;                   // a copy of them all, for tools and tests

  static constexpr float kFromPcm = 1.0f / 32768.0f;  // a 16-bit sample's step, exact in a float

 private:
  std::span<const int16_t> pcm_;  // one of the two is empty
  std::span<const float> floats_;
};

// A sound in the mixer's format: mono samples at the mixer rate, held as 16-bit samples where
// that loses nothing (a 16-bit file at the mixer's rate, most sounds: half the memory of floats)
// and as floats otherwise. Converted once, when it is made or, for a stored clip, on a worker
// thread; immutable afterwards, so the mixer thread reads it without a lock.
class AudioClip {
 public:
  static constexpr int kRate = 44100;  // samples per second of every clip and of the mixer

  // Decodes WAV bytes, mixes stereo down and resamples to kRate (linear interpolation). Throws
  // gb::Error naming the clip and what is wrong with the file.
  static std::shared_ptr<AudioClip> fromWav(std::string name, std::span<const uint8_t> wavBytes);
  // Samples at `rate` (resampled when it is not kRate), e.g. what the microphone heard.
  static std::shared_ptr<AudioClip> fromSamples(std::string name, std::vector<float> samples,
                                                int rate = kRate);
  // The clip at a resource path ("sound/click"); nullptr when nothing is stored there. The same
  // path gives the same clip while anyone holds it. A damaged file throws gb::Error. The samples
  // are converted on a worker thread: the first look at them waits for this clip only.
  static std::shared_ptr<AudioClip> load(std::string_view resourcePath);

  const std::string& name() const { return name_; }          // the file stem: "click"
  const std::string& resourcePath() const { return path_; }  // empty when not loaded from the store
  // Waits while the clip is still being converted: a sound channel looks before it plays, so the
  // mixer's thread never waits.
  ClipSamples samples() const;
  size_t sampleCount() const { return samples().size(); }
  double length() const { return double(sampleCount()) / kRate; }  // seconds
  size_t sampleBytes() const;  // the memory its samples take

  AudioClip(std::string name, std::vector<float> samples, std::string resourcePath = {});
  // Samples that `convert` makes later, on the first thread to need them (a worker or a look at
  // them). One that throws leaves the clip silent, with an error logged.
  AudioClip(std::string name, std::function<std::vector<float>()> convert, std::string resourcePath);

 private:
  void convert() const;  // makes the samples unless done or under way, then waits for them
  void keep(std::vector<float> samples) const;  // as 16-bit samples where that is exact

  std::string name_;
  std::string path_;
  mutable std::mutex mutex_;
  mutable std::condition_variable converted_;
  mutable std::function<std::vector<float>()> convert_;  // until it has run
  mutable bool converting_ = false;
  mutable std::atomic<bool> ready_{false};
  mutable std::vector<int16_t> pcm_;    // written once, before ready_; or
  mutable std::vector<float> samples_;  // these, when 16 bits would not hold them exactly
};

// Linear-interpolation resampling of mono samples from one rate to another.
std::vector<float> resampleLinear(std::span<const float> in, int fromRate, int toRate);

}  // namespace gb
