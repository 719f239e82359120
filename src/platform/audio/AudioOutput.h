#pragma once
#include <cstdint>
#include <string>

namespace gb {

// Where the mixer's stream goes: a sound device in a window, a recording in headless runs.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  virtual std::string driver() const = 0;    // "pulseaudio", "alsa", "dummy" (silent), "offline"
  virtual int bufferFrames() const = 0;      // frames per pull from the mixer
  virtual uint64_t framesMixed() const = 0;  // frames pulled so far
};

}  // namespace gb
