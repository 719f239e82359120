/*
 * Plays clips through one registered sound node per clip. Play looks in the registry first and,
 * when it finds no live sound, has New build a node with a channel and a VSound, whose onCreate
 * enters it in both maps and applies the stored mute and volume. onDestroy takes the entries out
 * again. The static setters walk the same registry and then write the store, which is how sounds
 * made later pick up the settings.
 */
#include "support/VSound.h"

#include <cmath>
#include <vector>

#include "platform/device/Log.h"
#include "platform/scene/Scene.h"
#include "platform/store/KeyValueStore.h"

namespace gb {

GB_REGISTER_COMPONENT(VSound, Component) { t.field("source", &VSound::source); }

namespace {

struct Registry {
  // Holds one entry per clip object; two clip objects with the same name are separate sounds here
  // but share one key in clipsName.
  std::map<const AudioClip*, Ref<VSound>> clips;
  // The transparent comparator std::less<> lets Play search with a string_view without building a
  // string.
  std::map<std::string, Ref<VSound>, std::less<>> clipsName;
};

Registry& registry() {
  // A function-local static is built at its first use, so it exists whatever order the static
  // initialisers run in.
  static Registry r;
  return r;
}

// The comma expression runs the registration during static initialisation; the reset then replaces
// both maps with empty ones.
const bool registered = (Scene::addStaticReset([] { registry() = Registry{}; }), true);

}  // namespace

const std::map<const AudioClip*, Ref<VSound>>& VSound::clips() { return registry().clips; }
const std::map<std::string, Ref<VSound>, std::less<>>& VSound::clipsName() { return registry().clipsName; }

void VSound::Tap() {
  // The tap sound adorns a press; a broken one is logged and the press goes on without it.
  try {
    Play(TAP_CLIP_NAME);
  } catch (const std::exception& e) {
    Log::error(std::string("tap sound: ") + e.what());
  }
}

void VSound::Play(std::string_view clipName) {
  auto& byName = registry().clipsName;
  // An entry whose reference has become null does not count as a hit: control falls through to
  // New.
  if (auto it = byName.find(clipName); it != byName.end())
    if (VSound* s = it->second.get()) return s->play();
  New(clipName).play();
}

void VSound::Play(const std::shared_ptr<AudioClip>& clip) {
  if (!clip) throw Error("VSound: no clip to play");
  auto& byClip = registry().clips;
  if (auto it = byClip.find(clip.get()); it != byClip.end())
    if (VSound* s = it->second.get()) return s->play();
  New(clip).play();
}

VSound& VSound::New(std::string_view clipName) {
  std::string path = std::string(RESOURCES_SOUND_PATH) + "/" + std::string(clipName);
  auto clip = AudioClip::load(path);
  if (!clip) throw Error("VSound: no sound clip at \"" + path + "\"");
  return New(clip);
}

VSound& VSound::New(const std::shared_ptr<AudioClip>& clip) {
  // The clip map is searched here as well, because a call by name arrives without having looked
  // there; a second sound for the same clip would be refused by onCreate.
  if (auto it = registry().clips.find(clip.get()); it != registry().clips.end() && it->second)
    return *it->second;
  Scene* scene = Scene::current();
  if (!scene) throw Error("VSound: no scene to hold the sound \"" + clip->name() + "\"");
  Node* node = scene->createNode(clip->name());
  // The channel and its clip must be in place before VSound is added, since onCreate reads both.
  // Play-on-awake is off so that the sound starts only through play().
  auto* channel = node->addComponent<AudioSource>();
  channel->setClip(clip);
  channel->setPlayOnAwake(false);
  VSound* sound = node->addComponent<VSound>();
  if (!sound->registeredClip_) {  // its creation failed and was logged
    scene->destroy(node);
    throw Error("VSound: the sound \"" + clip->name() + "\" could not register");
  }
  return *sound;
}

void VSound::onCreate() {
  source.reset(getComponent<AudioSource>());
  const auto& clip = source->clip();  // no channel on the node throws here
  if (!clip) throw Error("VSound on " + node().path() + ": its sound channel has no clip");
  Registry& r = registry();
  if (auto it = r.clips.find(clip.get()); it != r.clips.end() && it->second)
    throw Error("VSound on " + node().path() + ": the clip \"" + clip->name() + "\" already has the sound " +
                it->second->node().path());
  // Reached only when the clip has no entry or a null one, which is overwritten. The keys are
  // copied into members so that onDestroy need not ask the channel for them.
  r.clips[clip.get()] = this;
  registeredClip_ = clip.get();
  registeredName_ = clip->name();
  source->setMute(mute());
  source->setVolume(volume());
  r.clipsName.try_emplace(registeredName_, this);
}

void VSound::onDestroy() {
  Registry& r = registry();
  // Each entry is erased only if it still points to this sound. When two clips share a name,
  // destroying the second leaves the first one's name entry alone.
  if (auto it = r.clips.find(registeredClip_); it != r.clips.end() && it->second == this) r.clips.erase(it);
  if (auto it = r.clipsName.find(registeredName_); it != r.clipsName.end() && it->second == this)
    r.clipsName.erase(it);
}

void VSound::play() { source->play(); }
void VSound::stop() { source->stop(); }

bool VSound::mute() { return KeyValueStore::current().getInt(PREFS_NAME_MUTE, 0) == 1; }

void VSound::setMute(bool mute) {
  for (auto& [clip, sound] : registry().clips)
    if (sound) sound->source->setMute(mute);
  KeyValueStore::current().setInt(PREFS_NAME_MUTE, mute ? 1 : 0);
}

float VSound::volume() {
  float v = KeyValueStore::current().getFloat(PREFS_NAME_VOLUME, 1.0f);
  return std::isfinite(v) ? v : 1.0f;  // no channel takes an infinite or missing number
}

void VSound::setVolume(float volume) {
  for (auto& [clip, sound] : registry().clips)
    if (sound) sound->source->setVolume(volume);
  KeyValueStore::current().setFloat(PREFS_NAME_VOLUME, volume);
}

void VSound::StopAllSounds() {
  // New names each node after its clip, which is why the node name identifies the tap sound.
  for (auto& [clip, sound] : registry().clips)
    if (sound && sound->node().name() != TAP_CLIP_NAME) sound->stop();
}

void VSound::DestroyAllSounds() {
  Scene* scene = Scene::current();
  if (!scene) return;
  // Searches the scene, not the registry, so a VSound that never registered is found too. The map
  // entries go later, in each onDestroy.
  for (VSound* sound : scene->findAll<VSound>())
    if (sound->node().name() != TAP_CLIP_NAME) scene->destroy(&sound->node());
}

}  // namespace gb
