#include "platform/ui/Texture.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <vector>

#include "platform/device/Log.h"

namespace gb {
namespace {
std::atomic<uint64_t> gNextId{1};

std::vector<Texture::ReleaseListener*>& listeners() {
  static std::vector<Texture::ReleaseListener*> l;
  return l;
}
}  // namespace

DeferredPixels::DeferredPixels(std::function<RgbaImage()> make) : make_(std::move(make)) {}

void DeferredPixels::run() {
  std::unique_lock lock(mutex_);
  if (state_ == State::Waiting) {
    state_ = State::Running;
    auto make = std::move(make_);
    lock.unlock();
    RgbaImage pixels;
    std::string error;
    try {
      pixels = make();
    } catch (const std::exception& e) {
      error = e.what();
    }
    make = nullptr;  // what it held (the file's bytes) goes before the wait for the lock
    lock.lock();
    pixels_ = std::move(pixels);
    error_ = std::move(error);
    state_ = State::Done;
    done_.notify_all();
    return;
  }
  done_.wait(lock, [this] { return state_ == State::Done; });
}

RgbaImage DeferredPixels::take() {
  std::lock_guard lock(mutex_);
  return std::move(pixels_);
}

std::string DeferredPixels::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

Texture::Texture(RgbaImage pixels)
    : pixels_(std::move(pixels)), width_(pixels_.width()), height_(pixels_.height()), id_(gNextId++) {}

Texture::Texture(int width, int height, std::shared_ptr<DeferredPixels> pixels, std::string name)
    : deferred_(std::move(pixels)), name_(std::move(name)), width_(width), height_(height), id_(gNextId++) {}

const RgbaImage& Texture::pixels() const {
  if (!deferred_) return pixels_;
  deferred_->run();
  RgbaImage img = deferred_->take();
  if (img.width() == width_ && img.height() == height_) {
    pixels_ = std::move(img);
  } else {
    std::string why = deferred_->error();
    Log::error("the picture \"" + name_ + "\" is left clear: " +
               (why.empty() ? "its pixels are not of the size its header gives" : why));
    pixels_ = RgbaImage(width_, height_);
  }
  deferred_.reset();
  return pixels_;
}

Texture::~Texture() {
  for (auto* l : listeners()) l->textureReleased(id_);
}

void Texture::addReleaseListener(ReleaseListener* l) {
  auto& v = listeners();
  if (std::find(v.begin(), v.end(), l) == v.end()) v.push_back(l);
}

void Texture::removeReleaseListener(ReleaseListener* l) { std::erase(listeners(), l); }

}  // namespace gb
