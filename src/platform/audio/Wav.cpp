/*
 * Turns WAV bytes into float samples and mono float samples into WAV bytes. Reading has two
 * stages: one walk over the chunks makes every check and yields the format with the data's
 * position, then each sample is converted at a fixed stride without further checks. The check-only
 * entry point stops after the first stage, so both report the same errors. Writing builds a
 * fixed-size header first and appends the samples to it.
 */
#include "platform/audio/Wav.h"

#include <cmath>
#include <cstring>
#include <string>

#include "platform/Error.h"

namespace gb {
namespace {
constexpr int kPcm = 1, kFloat = 3, kExtensible = 0xfffe;
constexpr int kMaxRate = 384000;

uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
// Each byte is widened to unsigned before its shift: a byte of 128 or more shifted by 24 would not
// fit a signed int.
uint32_t u32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
bool tag(const uint8_t* p, const char* t) { return std::memcmp(p, t, 4) == 0; }

[[noreturn]] void bad(const std::string& why) { throw Error("bad WAV file: " + why); }

struct Format {
  int code = 0, channels = 0, rate = 0, bits = 0, blockAlign = 0;
};

Format readFormat(const uint8_t* p, size_t size) {
  if (size < 16) bad("format chunk too short");
  // Bits (offset 14) are read before block size (offset 12) to match the field order of Format. A
  // rate above INT32_MAX turns negative here and fails the range check below, whose message prints
  // the unsigned value.
  Format f{u16(p), u16(p + 2), int(u32(p + 4)), u16(p + 14), u16(p + 12)};
  if (f.code == kExtensible) {
    if (size < 40) bad("extensible format chunk too short");
    f.code = u16(p + 24);  // the first two bytes of the sub-format GUID carry the plain code
  }
  if (f.code != kPcm && f.code != kFloat) bad("unsupported encoding " + std::to_string(f.code));
  if (f.channels != 1 && f.channels != 2) bad(std::to_string(f.channels) + " channels (mono or stereo only)");
  if (f.rate <= 0 || f.rate > kMaxRate) bad("sample rate " + std::to_string(u32(p + 4)));
  bool bitsOk =
      f.code == kFloat ? f.bits == 32 : (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32);
  if (!bitsOk) bad(std::to_string(f.bits) + "-bit " + (f.code == kFloat ? "float" : "PCM") + " samples");
  // 16-bit stereo needs 2 * 16 / 8 = 4. Passing this check also means blockAlign is never zero,
  // which locate relies on when it divides by it.
  if (f.blockAlign != f.channels * f.bits / 8) bad("block size does not match the format");
  return f;
}

float sampleAt(const uint8_t* p, const Format& f) {
  if (f.code == kFloat) {
    float v;
    std::memcpy(&v, p, 4);
    // NaN and infinities become silence.
    return std::isfinite(v) ? v : 0.0f;
  }
  switch (f.bits) {
    case 8:
      // 8-bit samples are unsigned with silence at 128: 0 gives -1, 255 gives 127/128.
      return (float(p[0]) - 128.0f) / 128.0f;
    case 16:
      return float(int16_t(u16(p))) / 32768.0f;
    // The three bytes go into the top of the word so that the shift back down copies the sign: ff
    // ff ff becomes 0xffffff00, then -1.
    case 24:
      return float(int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8) /
             8388608.0f;
    default:
      return float(double(int32_t(u32(p))) / 2147483648.0);
  }
}

void put16(std::vector<uint8_t>& o, uint16_t v) { o.insert(o.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void put32(std::vector<uint8_t>& o, uint32_t v) {
  o.insert(o.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
}

// The format and the data chunk's place, every check made; the samples are not read.
struct Located {
  Format format;
  size_t body = 0, size = 0;  // bytes
};

Located locate(std::span<const uint8_t> bytes) {
  const uint8_t* b = bytes.data();
  size_t n = bytes.size();
  if (n < 12) bad("shorter than a RIFF header");
  if (!tag(b, "RIFF") || !tag(b + 8, "WAVE")) bad("not a RIFF WAVE file");
  Format f;
  bool haveFormat = false;
  size_t at = 12;
  // at never exceeds n here, so the unsigned subtraction cannot wrap; the check at the loop's end
  // keeps it so.
  while (n - at >= 8) {
    const uint8_t* chunk = b + at;
    size_t size = u32(chunk + 4);
    size_t body = at + 8;
    if (tag(chunk, "fmt ")) {
      if (size > n - body) bad("format chunk runs past the end of the file");
      f = readFormat(b + body, size);
      haveFormat = true;
    } else if (tag(chunk, "data")) {
      if (!haveFormat) bad("data before the format chunk");
      // Compared with what remains, since body + size could overflow where size_t has 32 bits.
      if (size > n - body)
        bad("truncated: the data chunk promises " + std::to_string(size) + " bytes, " +
            std::to_string(n - body) + " are there");
      if (size % size_t(f.blockAlign) != 0) bad("the data chunk ends inside a sample frame");
      return {f, body, size};
    }
    if (size > n - body) break;     // a trailing chunk cut short cannot hide the data we look for
    at = body + size + (size & 1);  // chunks are padded to even sizes
    // The padding byte of a last odd-sized chunk may be absent, which puts at one past the end.
    if (at > n) break;
  }
  bad(haveFormat ? "no data chunk" : "no format chunk");
}
}  // namespace

void checkWav(std::span<const uint8_t> bytes) { locate(bytes); }

WavData decodeWav(std::span<const uint8_t> bytes) {
  Located l = locate(bytes);
  const Format& f = l.format;
  WavData out{f.rate, f.channels, {}};
  size_t width = size_t(f.bits / 8);
  // Counts samples over all channels, not frames; locate has made sure the division leaves no
  // remainder.
  size_t count = l.size / width;
  out.samples.resize(count);
  const uint8_t* data = bytes.data() + l.body;
  for (size_t i = 0; i < count; ++i) out.samples[i] = sampleAt(data + i * width, f);
  return out;
}

std::vector<uint8_t> wavHeader(uint64_t frames, int sampleRate) {
  // Float samples with the extended format chunk (its cbSize field) and a fact chunk, as sox writes
  // them: sox warns on the extensible format's mono header and on a float chunk without cbSize.
  if (frames > (UINT32_MAX - kWavHeaderBytes) / 4) throw Error("too many samples for one WAV file");
  uint32_t dataBytes = uint32_t(frames * 4);
  std::vector<uint8_t> o;
  o.reserve(kWavHeaderBytes);
  o.insert(o.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size leaves out its own tag and size field: 10 frames give 58 - 8 + 40 = 90.
  put32(o, kWavHeaderBytes - 8 + dataBytes);
  o.insert(o.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  // The 16 basic format bytes plus the two of cbSize.
  put32(o, 18);
  put16(o, kFloat);
  put16(o, 1);
  put32(o, uint32_t(sampleRate));
  put32(o, uint32_t(sampleRate) * 4);
  put16(o, 4);
  put16(o, 32);
  put16(o, 0);  // no further extension
  o.insert(o.end(), {'f', 'a', 'c', 't'});
  put32(o, 4);
  put32(o, uint32_t(frames));
  o.insert(o.end(), {'d', 'a', 't', 'a'});
  put32(o, dataBytes);
  return o;
}

std::vector<uint8_t> encodeWav(std::span<const float> mono, int sampleRate) {
  std::vector<uint8_t> o = wavHeader(mono.size(), sampleRate);
  o.reserve(o.size() + mono.size() * 4);
  for (float v : mono) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    put32(o, bits);
  }
  return o;
}

}  // namespace gb
