/*
 * Ties a mixer channel to a scene component: the fields hold what scenes load and save, the
 * channel does the playing, and the setters for clip, volume, pitch, loop and mute update both.
 * Values that a scene writes straight into the fields reach the channel through onCreate(). The
 * field traits at the end translate between a clip and its resource path.
 */
#include "platform/audio/AudioSource.h"

#include "platform/device/Log.h"

namespace gb {

GB_REGISTER_COMPONENT(AudioSource, Component) { AudioSource::describe(t); }

void AudioSource::describe(TypeBuilder<AudioSource>& t) {
  t.field("clip", &AudioSource::clip_)
      .field("volume", &AudioSource::volume_)
      .field("pitch", &AudioSource::pitch_)
      .field("loop", &AudioSource::loop_)
      .field("mute", &AudioSource::mute_)
      .field("playOnAwake", &AudioSource::playOnAwake_);
}

AudioSource::AudioSource() : channel_(Mixer::shared().createChannel()) {}

AudioSource::~AudioSource() = default;

void AudioSource::applyFields() {
  channel_->setClip(clip_);
  channel_->setVolume(volume_);
  // Read back because the channel limits the volume: a scene value of 1.5 becomes 1 in the field
  // too.
  volume_ = channel_->volume();
  channel_->setPitch(pitch_);
  channel_->setLoop(loop_);
  channel_->setMute(mute_);
}

void AudioSource::onCreate() { applyFields(); }

void AudioSource::onEnable() {
  if (playOnAwake_ && clip_) channel_->play();
}

void AudioSource::onDisable() { channel_->stop(); }

void AudioSource::setClip(std::shared_ptr<AudioClip> clip) {
  clip_ = std::move(clip);
  channel_->setClip(clip_);
}

void AudioSource::setVolume(float volume) {
  channel_->setVolume(volume);
  volume_ = channel_->volume();
}

void AudioSource::setPitch(float pitch) {
  // The channel comes first: it throws on a pitch that is not finite, and pitch_ then keeps its
  // old value.
  channel_->setPitch(pitch);
  pitch_ = pitch;
}

void AudioSource::setLoop(bool loop) {
  loop_ = loop;
  channel_->setLoop(loop);
}

void AudioSource::setMute(bool mute) {
  mute_ = mute;
  channel_->setMute(mute);
}

void AudioSource::play() {
  if (!isActiveAndEnabled()) {
    Log::error("audio source on " + node().path() + " is disabled and cannot play");
    return;
  }
  channel_->play();
}

void AudioSource::stop() { channel_->stop(); }

void FieldTraits<std::shared_ptr<AudioClip>>::load(std::shared_ptr<AudioClip>& f, const Value& v,
                                                   LoadContext& ctx) {
  if (v.isNull()) return f.reset();
  if (!v.isString()) failKind("a clip path", v);
  // A missing clip leaves the field null before the failure is reported; a damaged file throws
  // here and leaves the field unchanged.
  f = AudioClip::load(v.asString());
  if (!f) ctx.fail("no clip at \"" + v.asString() + "\"");
}

Value FieldTraits<std::shared_ptr<AudioClip>>::save(const std::shared_ptr<AudioClip>& f) {
  if (!f) return Value();
  // A clip made in code has no path, so its name is saved instead, such as "Microphone" for a
  // microphone snapshot.
  if (f->resourcePath().empty()) return Value(f->name());
  return Value(f->resourcePath());
}

}  // namespace gb
