#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gb {

// A sound in the mixer's format: mono float samples at the mixer rate. Converted once, when it
// is made; immutable afterwards, so the mixer thread reads it without a lock.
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
  // path gives the same clip while anyone holds it. A damaged file throws gb::Error.
  static std::shared_ptr<AudioClip> load(std::string_view resourcePath);

  const std::string& name() const { return name_; }          // the file stem: "click"
  const std::string& resourcePath() const { return path_; }  // empty when not loaded from the store
  std::span<const float> samples() const { return samples_; }
  size_t sampleCount() const { return samples_.size(); }
  double length() const { return double(samples_.size()) / kRate; }  // seconds

  AudioClip(std::string name, std::vector<float> samples, std::string resourcePath = {});

 private:
  std::string name_;
  std::string path_;
  std::vector<float> samples_;
};

// Linear-interpolation resampling of mono samples from one rate to another.
std::vector<float> resampleLinear(std::span<const float> in, int fromRate, int toRate);

}  // namespace gb
