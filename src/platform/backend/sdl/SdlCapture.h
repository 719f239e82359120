#pragma once
#include <SDL.h>

#include <string>

#include "platform/audio/MicrophoneSource.h"

namespace gb {

// The default capture device through SDL: mono float at 44100 Hz, pushed from SDL's audio thread.
class SdlCapture : public MicrophoneSource {
 public:
  SdlCapture() = default;
  ~SdlCapture() override;
  SdlCapture(const SdlCapture&) = delete;
  SdlCapture& operator=(const SdlCapture&) = delete;

  std::string name() const override { return "capture device"; }
  bool start(Microphone& sink) override;
  std::string failure() const override { return failure_; }
  void stop() override;
  bool deliversInRealTime() const override { return true; }

  static constexpr int kFrames = 512;

 private:
  static void pushBlock(void* self, Uint8* stream, int bytes);

  Microphone* sink_ = nullptr;
  bool subsystem_ = false;
  SDL_AudioDeviceID device_ = 0;
  std::string failure_;
};

}  // namespace gb
