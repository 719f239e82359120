#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace gb {

// The content of a WAV file: interleaved samples as floats in [-1, 1].
struct WavData {
  int sampleRate = 0;          // frames per second
  int channels = 0;            // 1 or 2
  std::vector<float> samples;  // frames × channels
};

// Reads RIFF WAVE: PCM of 8, 16, 24 or 32 bits and 32-bit float (also in the extensible format),
// mono or stereo, any rate up to 384 kHz. A damaged, truncated or unsupported file throws
// gb::Error that says what is wrong; no read goes past the bytes given.
WavData decodeWav(std::span<const uint8_t> bytes);
// The same checks as decodeWav, and the same errors, without converting a sample.
void checkWav(std::span<const uint8_t> bytes);

// A mono 32-bit float WAV file of the samples, with the extended format chunk and a fact chunk.
std::vector<uint8_t> encodeWav(std::span<const float> mono, int sampleRate);
// The first kWavHeaderBytes of that file for `frames` samples: the samples follow as 32-bit
// little-endian floats. Throws gb::Error when they do not fit in one file.
std::vector<uint8_t> wavHeader(uint64_t frames, int sampleRate);
constexpr uint32_t kWavHeaderBytes = 58;

}  // namespace gb
