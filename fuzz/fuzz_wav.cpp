// The WAV decoder on arbitrary bytes: it either throws gb::Error or gives samples that keep its
// promises, and what it gives survives a round trip through the encoder.
#include <cmath>
#include <cstdlib>

#include "platform/Error.h"
#include "platform/audio/Wav.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gb::WavData wav;
  try {
    wav = gb::decodeWav({data, size});
  } catch (const gb::Error&) {
    return 0;
  }
  if (wav.channels != 1 && wav.channels != 2) std::abort();
  if (wav.sampleRate <= 0 || wav.sampleRate > 384000) std::abort();
  if (wav.samples.size() % size_t(wav.channels) != 0) std::abort();
  for (float v : wav.samples)
    if (!std::isfinite(v)) std::abort();
  if (wav.channels == 1) {
    gb::WavData again = gb::decodeWav(gb::encodeWav(wav.samples, wav.sampleRate));
    if (again.sampleRate != wav.sampleRate || again.channels != 1 || again.samples != wav.samples) std::abort();
  }
  return 0;
}
