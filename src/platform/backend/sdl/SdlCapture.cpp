/*
 * Records from the default capture device and hands each block to a Microphone on SDL's audio
 * thread. A start ends any earlier recording first, and the sink must stay alive until stop
 * returns.
 */
#include "platform/backend/sdl/SdlCapture.h"

#include "platform/audio/Microphone.h"

namespace gb {

SdlCapture::~SdlCapture() { stop(); }

bool SdlCapture::start(Microphone& sink) {
  stop();
  failure_.clear();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    failure_ = SDL_GetError();
    return false;
  }
  subsystem_ = true;
  sink_ = &sink;
  SDL_AudioSpec want{}, have{};
  want.freq = Microphone::kRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = kFrames;
  want.callback = &SdlCapture::pushBlock;
  want.userdata = this;
  device_ = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);  // SDL converts to exactly this format
  if (device_ == 0) {
    failure_ = SDL_GetError();
    // Gives the subsystem back but leaves failure_ for the caller to read.
    stop();
    return false;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlCapture::stop() {
  // The device closes first, so no callback is left to use sink_ when it is cleared below.
  if (device_) SDL_CloseAudioDevice(device_);  // waits for a running callback to end
  device_ = 0;
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  subsystem_ = false;
  sink_ = nullptr;
}

void SdlCapture::pushBlock(void* userdata, Uint8* stream, int bytes) {
  auto* self = static_cast<SdlCapture*>(userdata);
  if (self->sink_) self->sink_->push(reinterpret_cast<const float*>(stream), size_t(bytes) / sizeof(float));
}

}  // namespace gb
