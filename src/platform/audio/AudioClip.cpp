#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <thread>

#include "platform/Error.h"
#include "platform/audio/Wav.h"
#include "platform/device/FreedMemory.h"
#include "platform/device/Log.h"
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

Error clipError(const std::string& name, const Error& e) { return Error("clip \"" + name + "\": " + e.what()); }

std::vector<float> decodeToMixerFormat(const std::string& name, std::span<const uint8_t> bytes) {
  WavData wav;
  try {
    wav = decodeWav(bytes);
  } catch (const Error& e) {
    throw clipError(name, e);
  }
  int rate = wav.sampleRate;
  return resampleLinear(toMono(std::move(wav)), rate, AudioClip::kRate);
}

#ifndef __EMSCRIPTEN__
// Threads that convert stored clips in the order they were loaded, and end when none is left:
// a browser has a fixed pool of threads, and a thread holds its place there until it ends. A clip
// played before they reach it is converted by whoever plays it; one that nobody holds any more
// is skipped. The threads share the queue, not this object, so none is left to be joined.
class ConvertWorkers {
 public:
  ~ConvertWorkers() {
    std::unique_lock lock(q_->mutex);
    q_->stop = true;  // clips under way are finished, the others wait for whoever looks at them
    q_->idle.wait(lock, [this] { return q_->running == 0; });
  }
  void add(std::weak_ptr<const AudioClip> clip) {
    std::lock_guard lock(q_->mutex);
    q_->clips.push_back(std::move(clip));
    if (q_->running >= std::clamp(std::thread::hardware_concurrency() / 2, 1u, 2u)) return;
    ++q_->running;
    std::thread([q = q_] { work(*q); }).detach();
  }

 private:
  struct Queue {
    std::mutex mutex;
    std::condition_variable idle;  // running fell to 0
    std::deque<std::weak_ptr<const AudioClip>> clips;
    bool stop = false;
    unsigned running = 0;
  };
  static void work(Queue& q) {
    std::unique_lock lock(q.mutex);
    while (!q.stop && !q.clips.empty()) {
      std::shared_ptr<const AudioClip> clip = q.clips.front().lock();
      q.clips.pop_front();
      lock.unlock();
      if (clip) clip->samples();
      clip.reset();  // perhaps its last holder: freed outside the lock
      lock.lock();
    }
    bool last = --q.running == 0;
    if (last) q.idle.notify_all();
    lock.unlock();
    // What the conversions freed (the files' bytes, the floats before 16 bits) stays in this
    // thread's arena, where no other thread takes it again.
    if (last) returnFreedMemory();
  }

  std::shared_ptr<Queue> q_ = std::make_shared<Queue>();
};

ConvertWorkers& convertWorkers() {
  static ConvertWorkers w;
  return w;
}
#endif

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

void ClipSamples::read(size_t from, size_t n, float* out) const {
  if (pcm_.empty()) {
    std::copy_n(floats_.data() + from, n, out);
    return;
  }
  const int16_t* in = pcm_.data() + from;
  for (size_t i = 0; i < n; ++i) out[i] = float(in[i]) * kFromPcm;
}

std::vector<float> ClipSamples::floats() const {
  std::vector<float> out(size());
  read(0, out.size(), out.data());
  return out;
}

AudioClip::AudioClip(std::string name, std::vector<float> samples, std::string resourcePath)
    : name_(std::move(name)), path_(std::move(resourcePath)) {
  keep(std::move(samples));
  ready_.store(true, std::memory_order_release);
}

AudioClip::AudioClip(std::string name, std::function<std::vector<float>()> convert, std::string resourcePath)
    : name_(std::move(name)), path_(std::move(resourcePath)), convert_(std::move(convert)) {}

ClipSamples AudioClip::samples() const {
  if (!ready_.load(std::memory_order_acquire)) convert();
  return {pcm_, samples_};
}

size_t AudioClip::sampleBytes() const {
  samples();  // converted first
  return pcm_.size() * sizeof(int16_t) + samples_.size() * sizeof(float);
}

void AudioClip::keep(std::vector<float> samples) const {
  // Exact when every sample is a whole number of 16-bit steps: a 16-bit file that needed no
  // resampling nor mixing down.
  auto exact = [](float v) {
    float k = v * 32768.0f;
    return k >= -32768.0f && k <= 32767.0f && k == std::nearbyint(k);
  };
  if (!samples.empty() && std::all_of(samples.begin(), samples.end(), exact)) {
    pcm_.resize(samples.size());
    std::transform(samples.begin(), samples.end(), pcm_.begin(), [](float v) { return int16_t(v * 32768.0f); });
    samples_ = {};
  } else {
    samples_ = std::move(samples);
  }
}

void AudioClip::convert() const {
  std::unique_lock lock(mutex_);
  if (converting_) {
    converted_.wait(lock, [this] { return ready_.load(std::memory_order_relaxed); });
    return;
  }
  if (ready_.load(std::memory_order_relaxed)) return;
  converting_ = true;
  auto make = std::move(convert_);
  lock.unlock();
  std::vector<float> samples;
  try {
    samples = make();
  } catch (const std::exception& e) {
    Log::error("the clip \"" + name_ + "\" is left silent: " + e.what());
  }
  make = nullptr;  // what it held (the file's bytes) goes before the wait for the lock
  keep(std::move(samples));  // read by no one before ready_
  lock.lock();
  ready_.store(true, std::memory_order_release);
  converted_.notify_all();
}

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
  try {
    checkWav(*bytes);  // a damaged file is an error here, not when the clip first plays
  } catch (const Error& e) {
    throw clipError(name, e);
  }
  auto convert = [name, bytes = std::move(*bytes)] { return decodeToMixerFormat(name, bytes); };
  auto clip = std::make_shared<AudioClip>(name, std::function<std::vector<float>()>(std::move(convert)), path);
  {
    std::lock_guard lock(gCacheMutex);
    auto& slot = gCache[key];
    if (auto existing = slot.lock()) return existing;  // another thread loaded it meanwhile
    slot = clip;
  }
#ifdef __EMSCRIPTEN__
  // A browser starts a thread only once the main thread has gone back to it, and a program that
  // ends at once would wait for converters that never began.
  clip->samples();
#else
  convertWorkers().add(clip);
#endif
  return clip;
}

}  // namespace gb
