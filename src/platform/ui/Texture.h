#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/RgbaImage.h"

namespace gb {

// Pixels made once by whichever thread needs them first: a worker ahead of time, or the main
// loop when it draws a picture before a worker got to it (it then waits for that one only).
class DeferredPixels {
 public:
  explicit DeferredPixels(std::function<RgbaImage()> make);  // may throw; the error is kept
  void run();         // any thread: makes the pixels unless done or under way, then waits for them
  void runAhead();    // a worker's: run(), unless held
  RgbaImage take();   // after run(), once: the pixels (empty when making them failed)
  std::string error() const;  // after run(): why making them failed, or empty
  // Held: made only by run(), not ahead. Pixels made and not taken go, to be made by `again`
  // when needed (true then); pixels a worker is making go when it is done.
  bool hold(const std::function<RgbaImage()>& again);
  bool release();  // no longer held; true when a worker has them to make

 private:
  void make(std::unique_lock<std::mutex>& lock);  // with the lock held: run() less its release

  mutable std::mutex mutex_;
  std::condition_variable done_;
  enum class State { Waiting, Running, Done } state_ = State::Waiting;
  bool held_ = false;
  std::function<RgbaImage()> make_;
  RgbaImage pixels_;
  std::string error_;
};

// Pixels that the interface draws with: a decoded picture or a rendered text. A drawing backend
// uploads them on first use and drops its copy when the texture dies. Pixels that can be made
// again (a picture decoded once more from its file) may be let go once a backend holds its own
// copy, so that a picture is in memory once; which pixels show stays, for hit testing.
class Texture {
 public:
  explicit Texture(RgbaImage pixels);  // kept for the texture's life
  // Pixels that `again` makes once more after dropPixels(); `name` is for its errors.
  Texture(RgbaImage pixels, std::string name, std::function<RgbaImage()> again);
  // Pixels of a known size that come later, on first use (pixels() waits for them then). Pixels
  // that fail to come, or come at another size, leave the texture clear, with an error logged.
  // `again`, when given, makes them once more after dropPixels().
  Texture(int width, int height, std::shared_ptr<DeferredPixels> pixels, std::string name,
          std::function<RgbaImage()> again = nullptr);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  uint64_t id() const { return id_; }  // unique for the run, never reused
  // The main loop's. After dropPixels() they are made again, and kept until the next drop:
  // a decode, for a second backend or a reader of colours, never on a steady frame.
  const RgbaImage& pixels() const;
  // Lets the pixels go when they can be made again (else keeps them), keeping one bit a pixel:
  // whether it shows. For a backend that has just uploaded its own copy.
  void dropPixels() const;
  bool pixelsDropped() const { return dropped_; }
  // Whether the pixel at (x, y), from the top left, shows: alpha above 0. False outside.
  bool shows(int x, int y) const;
  // The main loop's, for pixels that come later and can be made again. Postponed, they are not
  // made ahead and, made but not yet used, they go; ahead() undoes that and gives the pixels'
  // job to a worker (null when there is nothing to make). postpone() is true when pixels went.
  bool postpone() const;
  std::shared_ptr<DeferredPixels> ahead() const;

  // A drawing backend hears of every texture that goes away, to free its own copy.
  class ReleaseListener {
   public:
    virtual ~ReleaseListener() = default;
    virtual void textureReleased(uint64_t id) = 0;
  };
  static void addReleaseListener(ReleaseListener* l);
  static void removeReleaseListener(ReleaseListener* l);

 private:
  RgbaImage settle(RgbaImage img, const std::string& why) const;  // of the texture's size, else clear

  mutable RgbaImage pixels_;
  mutable std::shared_ptr<DeferredPixels> deferred_;  // until the pixels have come
  std::function<RgbaImage()> again_;
  mutable std::vector<uint64_t> shows_;  // once dropped: one bit a pixel, rows top first
  mutable bool dropped_ = false;
  std::string name_;                     // of a deferred picture, for its error
  int width_, height_;
  uint64_t id_;
};

using TexturePtr = std::shared_ptr<const Texture>;

}  // namespace gb
