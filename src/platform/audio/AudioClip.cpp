#include "platform/audio/AudioClip.h"

#include <cmath>
#include <map>
#include <mutex>

#include "platform/Error.h"
#include "platform/audio/Wav.h"
#include "platform/store/ResourceStore.h"

namespace gb {
namespace {
std::mutex gCacheMutex;
std::map<std::string, std::weak_ptr<AudioClip>, std::less<>> gCache;

std::vector<float> toMono(WavData&& wav) {
  if (wav.channels == 1) return std::move(wav.samples);
  std::vector<float> mono(wav.samples.size() / 2);
  for (size_t i = 0; i < mono.size(); ++i) mono[i] = 0.5f * (wav.samples[2 * i] + wav.samples[2 * i + 1]);
  return mono;
}

std::vector<float> decodeToMixerFormat(const std::string& name, std::span<const uint8_t> bytes) {
  WavData wav;
  try {
    wav = decodeWav(bytes);
  } catch (const Error& e) {
    throw Error("clip \"" + name + "\": " + e.what());
  }
  int rate = wav.sampleRate;
  return resampleLinear(toMono(std::move(wav)), rate, AudioClip::kRate);
}

std::string stemOf(std::string_view path) {
  size_t slash = path.find_last_of('/');
  std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
  size_t dot = file.find_last_of('.');
  return std::string(dot == std::string_view::npos || dot == 0 ? file : file.substr(0, dot));
}
}  // namespace

std::vector<float> resampleLinear(std::span<const float> in, int fromRate, int toRate) {
  if (fromRate <= 0 || toRate <= 0) throw Error("resampling needs positive rates");
  if (fromRate == toRate || in.empty()) return {in.begin(), in.end()};
  size_t outCount = size_t(std::llround(double(in.size()) * toRate / fromRate));
  std::vector<float> out(outCount);
  double step = double(fromRate) / toRate;
  size_t last = in.size() - 1;
  for (size_t i = 0; i < outCount; ++i) {
    double pos = double(i) * step;
    size_t k = size_t(pos);
    if (k >= last) {
      out[i] = in[last];
      continue;
    }
    float frac = float(pos - double(k));
    out[i] = in[k] + (in[k + 1] - in[k]) * frac;
  }
  return out;
}

AudioClip::AudioClip(std::string name, std::vector<float> samples, std::string resourcePath)
    : name_(std::move(name)), path_(std::move(resourcePath)), samples_(std::move(samples)) {}

std::shared_ptr<AudioClip> AudioClip::fromWav(std::string name, std::span<const uint8_t> wavBytes) {
  auto samples = decodeToMixerFormat(name, wavBytes);
  return std::make_shared<AudioClip>(std::move(name), std::move(samples));
}

std::shared_ptr<AudioClip> AudioClip::fromSamples(std::string name, std::vector<float> samples, int rate) {
  if (rate != kRate) samples = resampleLinear(samples, rate, kRate);
  return std::make_shared<AudioClip>(std::move(name), std::move(samples));
}

std::shared_ptr<AudioClip> AudioClip::load(std::string_view resourcePath) {
  // Keyed by the file, not the path: the same path gives another clip in another language.
  auto file = ResourceStore::find(resourcePath);
  if (!file) return nullptr;
  std::string key = file->string();
  {
    std::lock_guard lock(gCacheMutex);
    if (auto it = gCache.find(key); it != gCache.end())
      if (auto clip = it->second.lock()) return clip;
  }
  auto bytes = ResourceStore::readFile(*file);
  if (!bytes) return nullptr;
  std::string path(resourcePath);
  std::string name = stemOf(path);
  auto samples = decodeToMixerFormat(name, *bytes);
  auto clip = std::make_shared<AudioClip>(std::move(name), std::move(samples), path);
  std::lock_guard lock(gCacheMutex);
  auto& slot = gCache[key];
  if (auto existing = slot.lock()) return existing;  // another thread loaded it meanwhile
  slot = clip;
  return clip;
}

}  // namespace gb
