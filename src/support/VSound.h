#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/audio/AudioSource.h"
#include "platform/scene/Reflect.h"

namespace gb {

// The app's sound player: one sound node per distinct clip, made at the first play of that clip
// and reused for every later one, so a play is a lookup and a channel start. Its mute and volume
// settings live in the key-value store and apply to every channel, also in later runs. The
// component marks a sound node; all operations are static and main-loop only.
class VSound : public Component {
  GB_COMPONENT(VSound)
 public:
  static constexpr const char* RESOURCES_SOUND_PATH = "sound";
  static constexpr const char* PREFS_NAME_MUTE = "soundmute";
  static constexpr const char* PREFS_NAME_VOLUME = "soundvolume";
  static constexpr const char* TAP_CLIP_NAME = "click";

  static void Tap();  // the tap sound of every button
  // The sound of that name, loaded from "sound/<name>" at its first play. A name with no clip
  // in the resource store throws gb::Error: no node is made and nothing plays.
  static void Play(std::string_view clipName);
  static void Play(const std::shared_ptr<AudioClip>& clip);  // a null clip throws gb::Error

  static bool mute();  // stored "soundmute" is 1
  static void setMute(bool mute);  // every channel now, and stored for later ones
  static float volume();           // stored "soundvolume", 1 when missing or not a finite number
  static void setVolume(float volume);

  static void StopAllSounds();     // every registered sound but the tap sound
  static void DestroyAllSounds();  // every sound node but the tap sound's, at the end of the frame

  // Registered sounds, keyed by clip and by the clip's name (the first with a name keeps it).
  static const std::map<const AudioClip*, Ref<VSound>>& clips();
  static const std::map<std::string, Ref<VSound>, std::less<>>& clipsName();

  Ref<AudioSource> source;  // the channel on the own node, taken at creation

 protected:
  void onCreate() override;  // registers; a clip that already has a sound throws gb::Error
  void onDestroy() override;

 private:
  static VSound& New(std::string_view clipName);
  static VSound& New(const std::shared_ptr<AudioClip>& clip);
  void play();
  void stop();

  const AudioClip* registeredClip_ = nullptr;  // the keys this sound holds, kept for its removal
  std::string registeredName_;
};

}  // namespace gb
