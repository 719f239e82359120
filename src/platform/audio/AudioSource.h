#pragma once
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/Mixer.h"
#include "platform/scene/Reflect.h"

namespace gb {

// A sound channel on a scene node. The channel exists from the component's creation to its
// destruction; the fields (clip by resource path, volume, pitch, loop, mute, playOnAwake) are
// what the scene sets and the state dump shows. Playing on enable when playOnAwake is set;
// disabling stops it.
class AudioSource : public Component {
  GB_COMPONENT(AudioSource)

 public:
  AudioSource();
  ~AudioSource() override;

  const std::shared_ptr<AudioClip>& clip() const { return clip_; }
  void setClip(std::shared_ptr<AudioClip> clip);  // stops the channel
  float volume() const { return volume_; }
  void setVolume(float volume);  // kept within [0, 1]; throws gb::Error when not a finite number
  float pitch() const { return pitch_; }
  void setPitch(float pitch);  // throws gb::Error when not a finite number
  bool loop() const { return loop_; }
  void setLoop(bool loop);
  bool mute() const { return mute_; }
  void setMute(bool mute);
  bool playOnAwake() const { return playOnAwake_; }
  void setPlayOnAwake(bool play) { playOnAwake_ = play; }

  void play();  // from the beginning; a disabled source does not play (logged)
  void stop();
  bool isPlaying() const { return channel_->isPlaying(); }
  double time() const { return channel_->time(); }  // seconds into the clip
  size_t latestOutput(float* out, size_t n) const { return channel_->latestOutput(out, n); }

  static void describe(TypeBuilder<AudioSource>& t);

 protected:
  void onCreate() override;
  void onEnable() override;
  void onDisable() override;

 private:
  void applyFields();  // the scene wrote the fields directly: bring the channel in line

  std::unique_ptr<SoundChannel> channel_;
  std::shared_ptr<AudioClip> clip_;
  float volume_ = 1, pitch_ = 1;
  bool loop_ = false, mute_ = false, playOnAwake_ = true;
};

// A clip field holds a resource path in scene files ("sound/click").
template <>
struct FieldTraits<std::shared_ptr<AudioClip>> {
  static void load(std::shared_ptr<AudioClip>& f, const Value& v, LoadContext& ctx);
  static Value save(const std::shared_ptr<AudioClip>& f);
  static void copy(std::shared_ptr<AudioClip>& d, const std::shared_ptr<AudioClip>& s, CopyContext&) {
    d = s;
  }
};

}  // namespace gb
