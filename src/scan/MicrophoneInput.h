#pragma once
#include <array>

#include "platform/rx/ObservableValue.h"
#include "platform/scene/Reflect.h"

namespace gb {

// The microphone level meter: between Record and StopRecord it publishes, once per frame, the
// average absolute amplitude of the latest 256 captured samples times `sensitivity`. The samples
// come straight from the app's capture; no sound channel replays them.
class MicrophoneInput : public Component {
  GB_COMPONENT(MicrophoneInput)
 public:
  static constexpr size_t kWindow = 256;            // samples averaged per reading
  static constexpr double kFirstSamplesWait = 0.25;  // seconds Record may wait for a device

  float sensitivity = 100;  // factor on the averaged amplitude (0..1)
  FloatValue loudness;      // averaged amplitude × sensitivity; changes only while recording
  bool isRecord = false;

  // (Re)starts the capture into a cleared buffer and waits briefly for its first samples; a
  // missing or silent device is logged and the meter then reads silence.
  void Record();
  void StopRecord();  // stops publishing; the capture itself goes on until the next Record

 protected:
  void onUpdate() override;
  void onDestroy() override;  // ends a capture this meter started

 private:
  float GetAveragedVolume();

  std::array<float, kWindow> data_{};  // the sample window, reused every frame
  bool startedCapture_ = false;
};

}  // namespace gb
