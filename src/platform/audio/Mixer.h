#pragma once
#include <array>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/AudioClip.h"

struct SpeexResamplerState_;  // speexdsp's resampler

namespace gb {

class Mixer;

// How long a sound takes to fade in or out where it would otherwise jump: a stop, a restart or a
// pitch change in the middle of it, a start on a clip that does not begin at silence.
inline constexpr size_t kFadeFrames = AudioClip::kRate * 4 / 1000;  // 4 ms

// One voice of the mixer: a clip with volume, pitch, loop and mute. Its owner (an AudioSource,
// the sound player) destroys it, which takes it out of the mixer; the mixer must outlive it.
// Methods are for the main loop; the mixer thread reads the same state under the mixer's lock.
// Playing allocates nothing; the first pitch other than 1 makes the channel's resampler.
class SoundChannel {
 public:
  ~SoundChannel();
  SoundChannel(const SoundChannel&) = delete;
  SoundChannel& operator=(const SoundChannel&) = delete;

  void setClip(std::shared_ptr<AudioClip> clip);  // stops the channel
  std::shared_ptr<AudioClip> clip() const;
  void setVolume(float volume);  // kept within [0, 1]; throws gb::Error when not a finite number.
                                 // Changes glide over kFadeFrames, as mute does
  float volume() const;
  // Playback speed: 2 is an octave up and ends in half the time, band-limited so that nothing
  // folds back from above half the rate; kept within [kMinPitch, kMaxPitch]. 0 or less holds the
  // channel silent in place. Must be finite.
  void setPitch(float pitch);
  float pitch() const;
  void setLoop(bool loop);  // a loop runs on from its last sample to its first without a seam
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
  static constexpr float kMinPitch = 0.001f, kMaxPitch = 8.0f;

 private:
  friend class Mixer;
  struct ResamplerDeleter {
    void operator()(SpeexResamplerState_* s) const;
  };
  static constexpr size_t kBlock = 256;  // frames rendered at a time

  explicit SoundChannel(Mixer* mixer);
  std::unique_lock<std::mutex> guard() const;
  // All below with the mixer lock held.
  void render(float* out, size_t frames);    // adds into out
  void voice(float* out, size_t frames);     // the clip at its pitch, before gain and fades
  void fadeOut();                            // the next kFadeFrames of the voice go into the tail
  void end();                                // stopped, back at the start
  void startResampling();                    // from the current place, with an empty filter
  void setRatio();                           // the resampler follows pitch_
  bool sounding() const { return playing_ && pitch_ > 0; }
  bool quiet() const { return !sounding() && tailAt_ >= kFadeFrames; }  // neither voice nor tail
  float targetGain() const { return mute_ ? 0.0f : volume_; }

  Mixer* mixer_;
  std::shared_ptr<AudioClip> clip_;
  float volume_ = 1, pitch_ = 1;
  bool loop_ = false, mute_ = false, playing_ = false;
  size_t feed_ = 0;   // next clip sample for the voice (the resampler reads ahead of pos_)
  double pos_ = 0;    // clip samples played
  double ratio_ = 1;  // clip samples per output frame, as the resampler has it
  std::unique_ptr<SpeexResamplerState_, ResamplerDeleter> resampler_;
  bool resampling_ = false;  // this play goes through the resampler; at pitch 1 it copies
  bool heard_ = false;       // this play has been mixed since it started
  float gain_ = 1;           // glides to targetGain()
  size_t fadeIn_ = 0;        // frames of the fade-in still to go
  std::array<float, kFadeFrames> tail_{};  // what fades out, before gain
  size_t tailAt_ = kFadeFrames;
  std::array<float, kBlock> block_{};
  std::array<float, 4 * kBlock> input_{};  // the clip's samples as floats, for the resampler
  std::array<float, kHistory> history_{};
  size_t historyAt_ = 0;  // next write index into history_
  size_t silentInHistory_ = kHistory;  // zeros at the end of history_, kHistory at most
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
  std::array<float, kFadeFrames> orphanTail_{};  // the fade-outs of channels destroyed meanwhile
  size_t orphanAt_ = kFadeFrames;
};

}  // namespace gb
