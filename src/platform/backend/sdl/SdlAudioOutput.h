#pragma once
#include <SDL.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/audio/AudioOutput.h"

namespace gb {

class Mixer;

// The sound device: float samples at 44100 Hz in blocks of 512 frames, pulled from the mixer on
// SDL's audio thread. When no device opens, the audio subsystem is started again on SDL's
// "dummy" driver and the app goes on silently (one log line says so).
class SdlAudioOutput : public AudioOutput {
 public:
  explicit SdlAudioOutput(Mixer& mixer);
  ~SdlAudioOutput() override;
  SdlAudioOutput(const SdlAudioOutput&) = delete;
  SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

  bool isOpen() const { return device_ != 0; }
  int channels() const { return channels_; }  // 1 or 2 as the device has it; the mix goes to each

  std::string driver() const override { return driver_; }
  int bufferFrames() const override { return frames_; }
  uint64_t framesMixed() const override { return mixed_; }

  static constexpr int kFrames = 512;

 private:
  bool open();  // the default device on the current driver
  static void pull(void* self, Uint8* stream, int bytes);

  Mixer& mixer_;
  bool subsystem_ = false;
  SDL_AudioDeviceID device_ = 0;
  std::string driver_ = "none";
  int channels_ = 0, frames_ = 0;
  std::vector<float> mono_;  // one block of the mix, sized when the device opens
  std::atomic<uint64_t> mixed_{0};
};

}  // namespace gb
