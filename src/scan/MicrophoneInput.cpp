/*
 * Turns captured samples into a loudness reading on each update while isRecord is set. StopRecord
 * only clears that flag, so the last loudness stays readable.
 */
#include "scan/MicrophoneInput.h"

#include <cmath>

#include "platform/audio/Microphone.h"

namespace gb {

GB_REGISTER_COMPONENT(MicrophoneInput, Component) {
  t.field("sensitivity", &MicrophoneInput::sensitivity);
  t.field("loudness", &MicrophoneInput::loudness);
  t.field("isRecord", &MicrophoneInput::isRecord);
}

void MicrophoneInput::Record() {
  Microphone& mic = Microphone::shared();
  startedCapture_ = true;
  if (mic.start()) mic.waitForFirstSamples(kFirstSamplesWait);
  isRecord = true;
}

void MicrophoneInput::StopRecord() { isRecord = false; }

void MicrophoneInput::onUpdate() {
  if (!isRecord) return;
  loudness.set(GetAveragedVolume() * sensitivity);
}

void MicrophoneInput::onDestroy() {
  if (startedCapture_) Microphone::shared().stop();
}

float MicrophoneInput::GetAveragedVolume() {
  size_t n = Microphone::shared().latest(data_.data(), kWindow);
  double sum = 0;  // in double, so a constant signal averages to itself exactly
  for (size_t i = 0; i < n; ++i) sum += std::fabs(data_[i]);
  // The factor is 1/256, the full window, whatever n is: missing samples count as silence. With
  // 128 samples of 0.5 the sum is 64 and the result 0.25.
  return float(sum * 0.00390625);
}

}  // namespace gb
