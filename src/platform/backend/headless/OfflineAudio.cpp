#include "platform/backend/headless/OfflineAudio.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/Wav.h"
#include "platform/device/DataFolder.h"
#include "platform/device/Log.h"

namespace gb {

// All ten minutes at once: growing by doubling would allocate on the frame path now and then.
// Pages that are never written are never backed by memory.
OfflineAudio::OfflineAudio(Mixer& mixer) : mixer_(mixer) { kept_.reserve(size_t(kKeptFrames)); }

void OfflineAudio::advance(double seconds) {
  if (!(seconds > 0) || !std::isfinite(seconds)) return;
  owed_ += seconds * AudioClip::kRate;
  double whole = std::floor(owed_ + 1e-9);  // 1/60 s steps must not lose a frame to rounding
  owed_ -= whole;
  if (owed_ < 0) owed_ = 0;
  size_t frames = size_t(whole);
  if (frames == 0) return;
  scratch_.resize(frames);
  mixer_.mix(scratch_.data(), frames);
  total_ += frames;
  size_t room = size_t(kKeptFrames - std::min<uint64_t>(kKeptFrames, kept_.size()));
  kept_.insert(kept_.end(), scratch_.begin(), scratch_.begin() + std::min(room, frames));
  if (room < frames && !warnedFull_) {
    warnedFull_ = true;
    Log::info("offline audio: keeping only the first ten minutes of what was played");
  }
}

std::optional<uint64_t> OfflineAudio::firstNonZeroAfter(uint64_t frame) const {
  for (uint64_t i = frame; i < kept_.size(); ++i)
    if (kept_[i] != 0.0f) return i;
  return std::nullopt;
}

void OfflineAudio::writeWav(const std::filesystem::path& file) const {
  DataFolder::writeFileAtomic(file, encodeWav(kept_, AudioClip::kRate));
}

}  // namespace gb
