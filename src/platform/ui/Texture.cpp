/*
 * Gives a texture its pixels from one of three places: already held, made by a job shared with
 * workers, or made again after a drop. pixels() resolves whichever applies and checks the size,
 * while postpone() and ahead() steer the job before first use. A mutex guards the job's state, but
 * the texture's own fields have no lock, so they rely on use from one thread.
 */
#include "platform/ui/Texture.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <vector>

#include "platform/device/Log.h"

namespace gb {
namespace {
// Starts at 1, so 0 is not handed out as an id.
std::atomic<uint64_t> gNextId{1};

std::vector<Texture::ReleaseListener*>& listeners() {
  static std::vector<Texture::ReleaseListener*> l;
  return l;
}
}  // namespace

DeferredPixels::DeferredPixels(std::function<RgbaImage()> make) : make_(std::move(make)) {}

void DeferredPixels::run() {
  std::unique_lock lock(mutex_);
  // Also makes a worker that is already making the pixels keep them when it finishes.
  held_ = false;  // wanted now
  make(lock);
}

void DeferredPixels::runAhead() {
  std::unique_lock lock(mutex_);
  if (!held_ && state_ == State::Waiting) make(lock);
}

// The caller that moves the state from Waiting to Running does the work, with the lock released so
// that hold() and release() can get in meanwhile. A caller that finds it Running or Done waits for
// Done instead.
void DeferredPixels::make(std::unique_lock<std::mutex>& lock) {
  if (state_ == State::Waiting) {
    state_ = State::Running;
    auto maker = std::move(make_);
    lock.unlock();
    RgbaImage pixels;
    std::string error;
    try {
      pixels = maker();
    } catch (const std::exception& e) {
      error = e.what();
    }
    maker = nullptr;  // what it held (the file's bytes) goes before the wait for the lock
    lock.lock();
    if (held_) {  // postponed while a worker made them: made again when wanted, by what hold() gave
      state_ = State::Waiting;
      lock.unlock();
      return;
    }
    pixels_ = std::move(pixels);
    error_ = std::move(error);
    state_ = State::Done;
    done_.notify_all();
    return;
  }
  done_.wait(lock, [this] { return state_ == State::Done; });
}

bool DeferredPixels::hold(const std::function<RgbaImage()>& again) {
  std::lock_guard lock(mutex_);
  if (!again) return false;
  held_ = true;
  // make() has moved the running maker out of make_, so a replacement must be there when it
  // returns to Waiting.
  if (state_ == State::Running) make_ = again;
  if (state_ != State::Done) return false;
  pixels_ = RgbaImage();
  error_.clear();
  make_ = again;
  state_ = State::Waiting;
  return true;
}

bool DeferredPixels::release() {
  std::lock_guard lock(mutex_);
  held_ = false;
  return state_ == State::Waiting;
}

RgbaImage DeferredPixels::take() {
  std::lock_guard lock(mutex_);
  return std::move(pixels_);
}

std::string DeferredPixels::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

// The sizes are read from pixels_, not the moved-from argument, which needs pixels_ to stay
// declared before them.
Texture::Texture(RgbaImage pixels)
    : pixels_(std::move(pixels)), width_(pixels_.width()), height_(pixels_.height()), id_(gNextId++) {}

Texture::Texture(RgbaImage pixels, std::string name, std::function<RgbaImage()> again)
    : pixels_(std::move(pixels)), again_(std::move(again)), name_(std::move(name)), width_(pixels_.width()),
      height_(pixels_.height()), id_(gNextId++) {}

Texture::Texture(int width, int height, std::shared_ptr<DeferredPixels> pixels, std::string name,
                 std::function<RgbaImage()> again)
    : deferred_(std::move(pixels)), again_(std::move(again)), name_(std::move(name)), width_(width), height_(height),
      id_(gNextId++) {}

// A failed maker leaves an empty image, which misses the size test and becomes a blank of the
// expected size.
RgbaImage Texture::settle(RgbaImage img, const std::string& why) const {
  if (img.width() == width_ && img.height() == height_) return img;
  Log::error("the picture \"" + name_ + "\" is left clear: " +
             (why.empty() ? "its pixels are not of the size its header gives" : why));
  return RgbaImage(width_, height_);
}

const RgbaImage& Texture::pixels() const {
  if (deferred_) {
    deferred_->run();
    pixels_ = settle(deferred_->take(), deferred_->error());
    deferred_.reset();
  } else if (dropped_) {
    std::string why;
    RgbaImage img;
    try {
      img = again_();
    } catch (const std::exception& e) {
      why = e.what();
    }
    pixels_ = settle(std::move(img), why);
    dropped_ = false;
    shows_ = {};
  }
  return pixels_;
}

void Texture::dropPixels() const {
  if (!again_ || dropped_) return;
  // Runs a pending job first, so the mask comes from the real pixels.
  const RgbaImage& img = pixels();
  const size_t n = size_t(width_) * size_t(height_);
  // Rounded up to whole words: 10 by 10 pixels take 2, and pixel (3, 7), index 73, is bit 9 of
  // word 1.
  shows_.assign((n + 63) / 64, 0);
  const uint8_t* a = img.data() + 3;
  for (size_t i = 0; i < n; ++i, a += 4) shows_[i / 64] |= uint64_t(*a != 0) << (i % 64);
  pixels_ = RgbaImage();
  dropped_ = true;
}

bool Texture::shows(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
  // This may wait for a deferred job; after a drop the mask answers without a decode.
  if (!dropped_) return pixels().pixel(x, y).a != 0;
  size_t i = size_t(y) * size_t(width_) + size_t(x);
  return (shows_[i / 64] >> (i % 64)) & 1;
}

bool Texture::postpone() const { return deferred_ && deferred_->hold(again_); }

std::shared_ptr<DeferredPixels> Texture::ahead() const {
  return deferred_ && deferred_->release() ? deferred_ : nullptr;
}

Texture::~Texture() {
  // The list is being walked here, so a callback must not add or remove listeners.
  for (auto* l : listeners()) l->textureReleased(id_);
}

void Texture::addReleaseListener(ReleaseListener* l) {
  auto& v = listeners();
  if (std::find(v.begin(), v.end(), l) == v.end()) v.push_back(l);
}

void Texture::removeReleaseListener(ReleaseListener* l) { std::erase(listeners(), l); }

}  // namespace gb
