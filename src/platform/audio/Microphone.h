#pragma once
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/MicrophoneSource.h"

namespace gb {

// Capture from the default microphone into a looping one-second buffer. The source pushes on
// its own thread (a device) or when fed (headless); the main loop reads. The source can be
// switched at run time, also while capturing.
class Microphone {
 public:
  static constexpr int kRate = AudioClip::kRate;   // samples per second
  static constexpr size_t kBufferSamples = 44100;  // one second, looping

  static Microphone& shared();  // the app's microphone; lives for the whole process

  Microphone();
  ~Microphone();
  Microphone(const Microphone&) = delete;
  Microphone& operator=(const Microphone&) = delete;

  void setSource(std::unique_ptr<MicrophoneSource> source);
  std::string sourceName() const;  // empty without a source

  bool start();  // (re)starts capturing into a cleared buffer; false with one log line without a device
  void stop();
  bool isCapturing() const;

  size_t position() const;         // write index in the looping buffer; 0 until the first samples
  uint64_t totalCaptured() const;  // samples since start
  // The latest n captured samples (n at most kBufferSamples), oldest first; before that many
  // have arrived the older part is silence. Returns the count written.
  size_t latest(float* out, size_t n) const;
  std::shared_ptr<AudioClip> snapshot() const;  // the buffer as a one-second clip, oldest first

  // True once samples arrived. Gives up after the timeout (and at once for a source that only
  // delivers when fed) with one log line, so a missing or refused microphone never stalls the app.
  // A source whose samples cannot arrive during a wait is not waited for: false at once, no line.
  bool waitForFirstSamples(double timeoutSeconds = 1.0);
  void feed(double seconds);  // the headless frame loop's step

  void push(const float* samples, size_t n);  // for sources, from any thread; ignored when stopped

 private:
  void stopSource(std::unique_lock<std::mutex>& lock);

  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::unique_ptr<MicrophoneSource> source_;
  bool capturing_ = false;
  std::vector<float> buffer_;
  size_t writeAt_ = 0;
  uint64_t total_ = 0;
};

}  // namespace gb
