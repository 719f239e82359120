/*
 * Plays the mixer's output through SDL, which calls pull on its audio thread when the device wants
 * samples. The constructor tries the default device first and, if that fails, starts the audio
 * subsystem again on the dummy driver. The mix is made in mono and copied to each channel of the
 * device. The mixer is held by reference and must outlive this object.
 */
#include "platform/backend/sdl/SdlAudioOutput.h"

#include <algorithm>

#include "platform/audio/AudioClip.h"
#include "platform/audio/Mixer.h"
#include "platform/device/Log.h"

namespace gb {

SdlAudioOutput::SdlAudioOutput(Mixer& mixer) : mixer_(mixer) {
  subsystem_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (subsystem_ && open()) return;
  // Copied at once, since later SDL calls can replace the error text.
  std::string why = SDL_GetError();
  // SDL picks its driver as the subsystem starts, so the hint needs a restart to count.
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  // The environment's SDL_AUDIODRIVER would beat a hint of normal priority.
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  subsystem_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (subsystem_ && open()) {
    Log::info("no sound device (" + why + "); going on silently");
    return;
  }
  Log::error("no sound device (" + why + "), and the silent fallback failed too (" + SDL_GetError() +
             "); going on without sound output");
}

SdlAudioOutput::~SdlAudioOutput() {
  if (device_) SDL_CloseAudioDevice(device_);  // waits for a running pull to end
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioOutput::open() {
  SDL_AudioSpec want{}, have{};
  want.freq = AudioClip::kRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = kFrames;
  want.callback = &SdlAudioOutput::pull;
  want.userdata = this;
  // Rate and sample format are ours to insist on (SDL converts); the channel count is the device's.
  SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (dev == 0) return false;
  // At least 1, because pull divides by it.
  channels_ = std::max<int>(1, have.channels);
  frames_ = have.samples > 0 ? have.samples : kFrames;
  mono_.assign(size_t(frames_), 0.0f);
  const char* name = SDL_GetCurrentAudioDriver();
  driver_ = name ? name : "unknown";
  device_ = dev;
  // SDL opens a device paused, so pull cannot run before channels_ and mono_ are set.
  SDL_PauseAudioDevice(dev, 0);
  return true;
}

void SdlAudioOutput::pull(void* userdata, Uint8* stream, int bytes) {
  auto* self = static_cast<SdlAudioOutput*>(userdata);
  auto* out = reinterpret_cast<float*>(stream);
  size_t frames = size_t(bytes) / (sizeof(float) * size_t(self->channels_));
  size_t ch = size_t(self->channels_);
  while (frames > 0) {
    // A request larger than mono_ is mixed in rounds: with room for 512 frames, 1200 go as 512,
    // 512 and 176.
    size_t n = std::min(frames, self->mono_.size());
    self->mixer_.mix(self->mono_.data(), n);
    for (size_t i = 0; i < n; ++i)
      for (size_t c = 0; c < ch; ++c) *out++ = self->mono_[i];
    frames -= n;
    self->mixed_ += n;
  }
}

}  // namespace gb
