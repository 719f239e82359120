#pragma once
#include <array>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace gb {

class Mixer;

// One voice of the mixer: a clip with volume, pitch, loop and mute. Its owner (an AudioSource,
// the sound player) destroys it, which takes it out of the mixer; the mixer must outlive it.
// Methods are for the main loop; the mixer thread reads the same state under the mixer's lock.
// Playing allocates nothing.
class SoundChannel {
 public:
  ~SoundChannel();
  SoundChannel(const SoundChannel&) = delete;
  SoundChannel& operator=(const SoundChannel&) = delete;

  void setClip(std::shared_ptr<AudioClip> clip);  // stops the channel
  std::shared_ptr<AudioClip> clip() const;
  void setVolume(float volume);  // kept within [0, 1]; throws gb::Error when not a finite number
  float volume() const;
  void setPitch(float pitch);  // playback speed: 2 is an octave up and ends in half the time;
                               // 0 or less holds the channel silent in place; must be finite
  float pitch() const;
  void setLoop(bool loop);
  bool loop() const;
  void setMute(bool mute);  // a muted channel keeps playing, silently
  bool mute() const;

  void play();  // from the beginning; restarts a clip that is playing
  void stop();
  bool isPlaying() const;
  double time() const;  // seconds into the clip

  // The channel's latest output, as it went into the mix (after volume and mute), oldest first.
  // Copies min(n, kHistory) samples and returns that count.
  size_t latestOutput(float* out, size_t n) const;
  static constexpr size_t kHistory = 4096;

 private:
  friend class Mixer;
  explicit SoundChannel(Mixer* mixer);
  std::unique_lock<std::mutex> guard() const;
  void render(float* out, size_t frames);  // adds into out; mixer lock held

  Mixer* mixer_;
  std::shared_ptr<AudioClip> clip_;
  float volume_ = 1, pitch_ = 1;
  bool loop_ = false, mute_ = false, playing_ = false;
  double pos_ = 0;  // in clip samples
  std::array<float, kHistory> history_{};
  size_t historyAt_ = 0;  // next write index into history_
};

// Sums the channels into the output stream: mono float at AudioClip::kRate, clamped to [-1, 1].
// The output device pulls from it on its own thread; the channels change on the main loop.
class Mixer {
 public:
  static Mixer& shared();  // the app's mixer; lives for the whole process

  Mixer() = default;
  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  std::unique_ptr<SoundChannel> createChannel();
  void mix(float* out, size_t frames);  // the output thread; overwrites out
  size_t channelCount() const;
  // Seconds of output until the soonest channel ends by itself (not looping, pitch above 0);
  // infinity when none will. Something on screen may follow that end; nothing follows the rest.
  double secondsUntilNextEnd() const;

 private:
  friend class SoundChannel;
  void remove(SoundChannel* c);

  mutable std::mutex mutex_;
  std::vector<SoundChannel*> channels_;
};

}  // namespace gb
