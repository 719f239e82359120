#pragma once
#include <string>

namespace gb {

class Microphone;

// Where captured samples come from: a capture device, or a scripted signal in headless runs.
// A source hands mono float samples at Microphone::kRate to Microphone::push.
class MicrophoneSource {
 public:
  virtual ~MicrophoneSource() = default;
  virtual std::string name() const = 0;
  virtual bool start(Microphone& sink) = 0;           // false when there is no device to capture from
  virtual std::string failure() const { return {}; }  // why the last start failed, when known
  virtual void stop() = 0;                            // no push after it returns
  // Real-time sources push from their own thread whenever the device delivers. The others push
  // only when the headless frame loop feeds them, so nobody should wait for them.
  virtual bool deliversInRealTime() const = 0;
  // False where the samples arrive only between frames on the thread that would wait for them
  // (the browser's main thread): a wait could never see them, so there is none.
  virtual bool arrivesDuringWaits() const { return true; }
  virtual void feed(double /*seconds*/) {}  // headless: push exactly that much signal now
  virtual void prime() {}                   // headless: deliver the first device block at once
};

}  // namespace gb
