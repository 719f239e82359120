#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "platform/audio/AudioOutput.h"

namespace gb {

class Mixer;

// The headless output: the frame loop advances it by the virtual time step and it mixes exactly
// that share of samples, carrying the fraction over (60 steps of 1/60 s give 44100 samples).
// What it mixes is kept once asked for (WAV export, latency measurements), up to kKeptFrames.
// The recording grows as it is written, a block at a time: no copies, and no memory for what
// nobody reads.
class OfflineAudio : public AudioOutput {
 public:
  explicit OfflineAudio(Mixer& mixer);

  void advance(double seconds);  // negative or non-finite steps mix nothing
  uint64_t totalFrames() const { return total_; }

  void keepPlayed();  // from the next frame mixed on; again: no change
  uint64_t keptFrom() const { return keptFrom_; }  // the output frame that played() starts at
  std::vector<float> played() const;               // a copy of what was kept
  std::optional<uint64_t> firstNonZeroAfter(
      uint64_t frame) const;                               // output frame of the first audible kept one >= frame
  void writeWav(const std::filesystem::path& file) const;  // mono float, what was kept; throws gb::Error

  std::string driver() const override { return "offline"; }
  int bufferFrames() const override { return 0; }  // pulls are as long as the step
  uint64_t framesMixed() const override { return total_; }

  static constexpr uint64_t kKeptFrames = uint64_t(44100) * 600;  // ten minutes
  static constexpr size_t kBlockFrames = size_t(1) << 16;         // 1.5 s, 256 KiB

 private:
  float kept(uint64_t i) const { return blocks_[i / kBlockFrames][i % kBlockFrames]; }

  Mixer& mixer_;
  double owed_ = 0;  // fractional frames carried to the next step
  uint64_t total_ = 0;
  bool keeping_ = false;
  uint64_t keptFrom_ = 0, keptCount_ = 0;
  std::vector<std::unique_ptr<float[]>> blocks_;  // its own storage reserved for ten minutes
  std::vector<float> scratch_;
  bool warnedFull_ = false;
};

}  // namespace gb
