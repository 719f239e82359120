#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "platform/audio/AudioOutput.h"

namespace gb {

class Mixer;

// The headless output: the frame loop advances it by the virtual time step and it mixes exactly
// that share of samples, carrying the fraction over (60 steps of 1/60 s give 44100 samples).
// What it mixes is kept, up to kKeptFrames, for WAV export and latency measurements.
class OfflineAudio : public AudioOutput {
 public:
  explicit OfflineAudio(Mixer& mixer);

  void advance(double seconds);  // negative or non-finite steps mix nothing
  uint64_t totalFrames() const { return total_; }
  std::span<const float> played() const { return kept_; }  // from the first frame on
  std::optional<uint64_t> firstNonZeroAfter(
      uint64_t frame) const;                               // index of the first audible frame >= frame
  void writeWav(const std::filesystem::path& file) const;  // mono float; throws gb::Error

  std::string driver() const override { return "offline"; }
  int bufferFrames() const override { return 0; }  // pulls are as long as the step
  uint64_t framesMixed() const override { return total_; }

  static constexpr uint64_t kKeptFrames = uint64_t(44100) * 600;  // ten minutes

 private:
  Mixer& mixer_;
  double owed_ = 0;  // fractional frames carried to the next step
  uint64_t total_ = 0;
  std::vector<float> kept_;
  std::vector<float> scratch_;
  bool warnedFull_ = false;
};

}  // namespace gb
