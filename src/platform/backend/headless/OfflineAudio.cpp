/*
 * Turns stretches of virtual time into whole audio frames pulled from the mixer and, after
 * keepPlayed(), appends them to a chain of fixed-size blocks. total_ counts output frames from the
 * start while keptCount_ counts from keptFrom_, so searches convert between the two. Only the last
 * block can be partly written, which is why readers stop at keptCount_.
 */
#include "platform/backend/headless/OfflineAudio.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/audio/AudioClip.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/Wav.h"
#include "platform/device/DataFolder.h"
#include "platform/device/Log.h"

namespace gb {

OfflineAudio::OfflineAudio(Mixer& mixer) : mixer_(mixer) {}

void OfflineAudio::keepPlayed() {
  if (keeping_) return;
  keeping_ = true;
  keptFrom_ = total_;
  blocks_.reserve(size_t((kKeptFrames + kBlockFrames - 1) / kBlockFrames));  // a few KiB of pointers
}

void OfflineAudio::advance(double seconds) {
  if (!(seconds > 0) || !std::isfinite(seconds)) return;
  owed_ += seconds * AudioClip::kRate;
  double whole = std::floor(owed_ + 1e-9);  // 1/60 s steps must not lose a frame to rounding
  owed_ -= whole;
  // Rounding up a step that came out a hair short of 735 frames leaves owed_ slightly negative.
  if (owed_ < 0) owed_ = 0;
  size_t frames = size_t(whole);
  if (frames == 0) return;
  scratch_.resize(frames);
  mixer_.mix(scratch_.data(), frames);
  total_ += frames;
  if (!keeping_) return;
  size_t room = size_t(kKeptFrames - std::min<uint64_t>(kKeptFrames, keptCount_));
  // A step may straddle blocks: with 65,000 frames kept, 735 more fill the last 536 places and put
  // 199 into a new block.
  for (size_t done = 0, n = std::min(room, frames); done < n;) {
    size_t at = size_t(keptCount_ % kBlockFrames);
    if (at == 0) blocks_.emplace_back(new float[kBlockFrames]);  // left unset: written next
    size_t part = std::min(n - done, kBlockFrames - at);
    std::memcpy(blocks_.back().get() + at, scratch_.data() + done, part * sizeof(float));
    done += part;
    keptCount_ += part;
  }
  if (room < frames && !warnedFull_) {
    warnedFull_ = true;
    Log::info("offline audio: keeping only the first ten minutes of what was played");
  }
}

std::vector<float> OfflineAudio::played() const {
  std::vector<float> out;
  out.reserve(size_t(keptCount_));
  for (uint64_t at = 0; at < keptCount_; at += kBlockFrames) {
    const float* b = blocks_[size_t(at / kBlockFrames)].get();
    out.insert(out.end(), b, b + std::min<uint64_t>(kBlockFrames, keptCount_ - at));
  }
  return out;
}

std::optional<uint64_t> OfflineAudio::firstNonZeroAfter(uint64_t frame) const {
  // A frame before the recording counts as its start: with keptFrom_ 1000, asking from 400 begins
  // at index 0, and a hit at index 5 returns 1005.
  for (uint64_t i = std::max(frame, keptFrom_) - keptFrom_; i < keptCount_; ++i)
    if (kept(i) != 0.0f) return keptFrom_ + i;
  return std::nullopt;
}

void OfflineAudio::writeWav(const std::filesystem::path& file) const {
  // Straight from the blocks: a copy of the whole recording, and another as bytes, were the
  // largest allocations of a long headless run.
  static_assert(std::endian::native == std::endian::little, "WAV samples are little-endian, as the blocks hold them");
  std::vector<uint8_t> header = wavHeader(keptCount_, AudioClip::kRate);
  std::vector<std::span<const uint8_t>> parts{header};
  for (uint64_t at = 0; at < keptCount_; at += kBlockFrames) {
    const float* b = blocks_[size_t(at / kBlockFrames)].get();
    // The unwritten tail of the last block holds indeterminate values and must stay out of the
    // file.
    size_t n = size_t(std::min<uint64_t>(kBlockFrames, keptCount_ - at));
    parts.emplace_back(reinterpret_cast<const uint8_t*>(b), n * sizeof(float));
  }
  DataFolder::writeFileAtomic(file, parts);
}

}  // namespace gb
