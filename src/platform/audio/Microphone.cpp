/*
 * Keeps the last second of captured sound in a ring buffer, which sources fill through push() and
 * readers copy out in time order. One mutex guards the buffer, its counters, the source pointer
 * and the capturing flag. It is released around the source's start, stop, prime and feed calls,
 * because a source may call push() during them and push() takes the same mutex.
 */
#include "platform/audio/Microphone.h"

#include <algorithm>
#include <chrono>

#include "platform/device/Log.h"

namespace gb {

Microphone& Microphone::shared() {
  static Microphone* mic = new Microphone;  // never destroyed: a device thread may still be ending at exit
  return *mic;
}

Microphone::Microphone() : buffer_(kBufferSamples, 0.0f) {}

Microphone::~Microphone() {
  std::unique_lock lock(mutex_);
  stopSource(lock);
}

// Stops the source without holding the lock: a device thread may be inside push() right now.
void Microphone::stopSource(std::unique_lock<std::mutex>& lock) {
  if (!capturing_) return;
  // Cleared before the unlock, so whatever the source still pushes while it stops is dropped. The
  // caller gets the lock back held, but others may have taken it in between.
  capturing_ = false;
  MicrophoneSource* s = source_.get();
  lock.unlock();
  if (s) s->stop();
  lock.lock();
}

void Microphone::setSource(std::unique_ptr<MicrophoneSource> source) {
  std::unique_lock lock(mutex_);
  bool wasCapturing = capturing_;
  stopSource(lock);
  source_ = std::move(source);
  lock.unlock();
  // start() locks the mutex itself, hence the unlock above. The new source begins with an empty
  // buffer and a count of 0.
  if (wasCapturing) start();
}

std::string Microphone::sourceName() const {
  std::lock_guard lock(mutex_);
  return source_ ? source_->name() : std::string();
}

bool Microphone::start() {
  std::unique_lock lock(mutex_);
  stopSource(lock);
  std::fill(buffer_.begin(), buffer_.end(), 0.0f);
  writeAt_ = 0;
  total_ = 0;
  if (!source_) {
    Log::error("microphone: no capture source, nothing will be heard");
    return false;
  }
  // Set before the source starts, since push() drops samples while it is false and the first ones
  // may arrive during s->start().
  capturing_ = true;
  MicrophoneSource* s = source_.get();
  lock.unlock();
  bool ok = s->start(*this);
  if (!ok) {
    lock.lock();
    capturing_ = false;
    std::string why = s->failure();
    Log::error("microphone: " + s->name() + " cannot capture" + (why.empty() ? "" : " (" + why + ")") +
               ", nothing will be heard");
  }
  return ok;
}

void Microphone::stop() {
  std::unique_lock lock(mutex_);
  stopSource(lock);
}

bool Microphone::isCapturing() const {
  std::lock_guard lock(mutex_);
  return capturing_;
}

size_t Microphone::position() const {
  std::lock_guard lock(mutex_);
  return writeAt_;
}

uint64_t Microphone::totalCaptured() const {
  std::lock_guard lock(mutex_);
  return total_;
}

void Microphone::push(const float* samples, size_t n) {
  {
    std::lock_guard lock(mutex_);
    if (!capturing_) return;
    // Only the last second can stay in the buffer.
    size_t skip = n > kBufferSamples ? n - kBufferSamples : 0;
    // Skipped samples count too, and the write index moves on as if they had been stored. With
    // 44110 samples and the index at 0, skip is 10, writing begins at 10 and ends at 10 again
    // after a full turn.
    total_ += n;
    writeAt_ = (writeAt_ + skip) % kBufferSamples;
    for (size_t i = skip; i < n; ++i) {
      buffer_[writeAt_] = samples[i];
      writeAt_ = (writeAt_ + 1) % kBufferSamples;
    }
  }
  arrived_.notify_all();
}

size_t Microphone::latest(float* out, size_t n) const {
  std::lock_guard lock(mutex_);
  n = std::min(n, kBufferSamples);
  // Adding the buffer size first keeps the unsigned subtraction from going below zero. With
  // writeAt_ at 100 and n at 300, start is 43900: 200 samples come from the end of the buffer,
  // then 100 from its beginning.
  size_t start = (writeAt_ + kBufferSamples - n) % kBufferSamples;
  size_t first = std::min(n, kBufferSamples - start);
  std::copy_n(buffer_.begin() + start, first, out);
  std::copy_n(buffer_.begin(), n - first, out + first);
  return n;
}

std::shared_ptr<AudioClip> Microphone::snapshot() const {
  std::vector<float> samples(kBufferSamples);
  latest(samples.data(), kBufferSamples);
  return AudioClip::fromSamples("Microphone", std::move(samples));
}

bool Microphone::waitForFirstSamples(double timeoutSeconds) {
  std::unique_lock lock(mutex_);
  if (!capturing_) {
    Log::error("microphone: not capturing, no samples to wait for");
    return false;
  }
  MicrophoneSource* s = source_.get();
  // A source that only delivers when fed is primed instead of waited for, as time passing would
  // bring nothing.
  if (total_ == 0 && s && !s->deliversInRealTime()) {
    lock.unlock();
    s->prime();
    lock.lock();
  } else if (total_ == 0 && s && !s->arrivesDuringWaits()) {
    return false;  // they come with the next frames
  } else if (total_ == 0 && s) {
    auto timeout = std::chrono::duration<double>(std::max(0.0, timeoutSeconds));
    // The wait releases the mutex, so push() can get in. A negative timeout counts as 0, and a
    // wakeup without samples does not end the wait while capturing.
    arrived_.wait_for(lock, timeout, [&] { return total_ > 0 || !capturing_; });
  }
  if (total_ > 0) return true;
  Log::error("microphone: no samples arrived from " + (s ? s->name() : std::string("nothing")) +
             ", going on without sound");
  return false;
}

void Microphone::feed(double seconds) {
  std::unique_lock lock(mutex_);
  // A real-time source pushes by itself, so the frame loop's step does nothing for it.
  if (!capturing_ || !source_ || source_->deliversInRealTime()) return;
  MicrophoneSource* s = source_.get();
  lock.unlock();
  s->feed(seconds);
}

}  // namespace gb
