#pragma once
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/MicrophoneSource.h"

namespace gb {

// The headless microphone: a scripted signal pushed exactly as fast as the virtual clock runs.
// The signal can be changed at any time, also while capturing; it goes on from where the
// previous one was in time.
class ScriptedMic : public MicrophoneSource {
 public:
  enum class Shape { Sine, Square, Constant };

  ScriptedMic();  // silence

  void hearSilence();
  void hearTone(float amplitude, float hertz = 440, Shape shape = Shape::Sine);  // Constant ignores hertz
  void hearClip(std::shared_ptr<AudioClip> clip);  // looped; an empty clip is silence
  void hearNothing();  // the device opens but delivers no samples (refused by the system)
  void unplug();       // there is no device: start() fails
  void plugIn();       // a device again, still hearing the last signal

  std::string name() const override { return "scripted microphone"; }
  bool start(Microphone& sink) override;
  void stop() override;
  bool deliversInRealTime() const override { return false; }
  void feed(double seconds) override;
  void prime() override;

  static constexpr size_t kDeviceBlock = 512;  // samples a device hands over at a time

 private:
  enum class Kind { Silence, Tone, Clip, Nothing };
  void push(size_t n);  // mutex_ held
  float next();         // the signal's next sample; mutex_ held

  std::mutex mutex_;
  Microphone* sink_ = nullptr;
  bool present_ = true;
  Kind kind_ = Kind::Silence;
  float amplitude_ = 0, hertz_ = 0;
  Shape shape_ = Shape::Sine;
  std::shared_ptr<AudioClip> clip_;
  uint64_t t_ = 0;  // samples since the source was made: the phase of tones
  size_t clipAt_ = 0;
  double owed_ = 0;  // samples due but not yet pushed; negative after prime()
  bool delivered_ = false;
  std::vector<float> block_;
};

}  // namespace gb
