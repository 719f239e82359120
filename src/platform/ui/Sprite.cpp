#include "platform/ui/Sprite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/backend/Png.h"
#include "platform/device/FreedMemory.h"
#include "platform/device/Log.h"
#include "platform/scene/Component.h"
#include "platform/scene/Node.h"
#include "platform/store/ResourceStore.h"

namespace gb {
namespace {

std::map<std::string, SpritePtr, std::less<>>& cache() {
  static std::map<std::string, SpritePtr, std::less<>> c;
  return c;
}

// Nine-slice borders of the stored pictures: data/sprites.json maps a resource path to
// [left, bottom, right, top] (or to {"border": [...]}).
struct BorderTable {
  std::map<std::string, SpriteBorder> borders;
  bool read = false;
};
BorderTable& borderTable() {
  static BorderTable t;
  return t;
}

const std::map<std::string, SpriteBorder>& storedBorders() {
  BorderTable& t = borderTable();
  auto& borders = t.borders;
  if (t.read) return borders;
  t.read = true;
  auto bytes = ResourceStore::readBytes("sprites.json");
  if (!bytes) return borders;
  try {
    Value doc = parseJson(std::string(bytes->begin(), bytes->end()));
    if (!doc.isObject()) throw Error("expected an object of resource path → border");
    for (auto& [path, v] : doc.asObject()) {
      const Value* b = v.isObject() ? v.find("border") : &v;
      if (!b) continue;
      float f[4];
      try {
        loadFloats(f, 4, *b);
      } catch (const Error& e) {
        throw Error(path + ": " + e.what());
      }
      borders[path] = {f[0], f[1], f[2], f[3]};
    }
  } catch (const Error& e) {
    Log::error(std::string("sprites.json: ") + e.what() + "; pictures are drawn without borders");
    borders.clear();
  }
  return borders;
}

// Fully transparent pixels take the colour of their visible neighbours: smooth scaling blends
// neighbours, and black ones would leave a dark fringe around every edge. Alpha stays as it is.
void bleedColourIntoClearPixels(RgbaImage& img) {
  // Straight on the bytes, as every picture of the scene passes here at start-up. Only clear
  // pixels change and only visible ones are read, so the picture is worked on in place.
  const int w = img.width(), h = img.height();
  if (w == 0 || h == 0) return;
  const size_t stride = size_t(w) * 4;
  uint8_t* px = img.data();
  auto visible = [&](int x, int y) { return px[size_t(y) * stride + size_t(x) * 4 + 3] != 0; };
  // near[y][x]: a pixel of row y within one column of x is visible. Most clear pixels have no
  // visible neighbour, and this tells them apart in three looks instead of nine.
  std::vector<uint8_t> near(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      near[size_t(y) * size_t(w) + size_t(x)] =
          visible(x, y) || (x > 0 && visible(x - 1, y)) || (x + 1 < w && visible(x + 1, y));
  for (int y = 0; y < h; ++y) {
    const int y0 = std::max(0, y - 1), y1 = std::min(h - 1, y + 1);
    for (int x = 0; x < w; ++x) {
      if (visible(x, y)) continue;
      bool any = false;
      for (int yy = y0; yy <= y1 && !any; ++yy) any = near[size_t(yy) * size_t(w) + size_t(x)];
      if (!any) continue;
      const int x0 = std::max(0, x - 1), x1 = std::min(w - 1, x + 1);
      int r = 0, g = 0, b = 0, n = 0;
      for (int yy = y0; yy <= y1; ++yy) {
        const uint8_t* q = px + size_t(yy) * stride + size_t(x0) * 4;
        for (int xx = x0; xx <= x1; ++xx, q += 4) {
          if (q[3] == 0) continue;
          r += q[0];
          g += q[1];
          b += q[2];
          ++n;
        }
      }
      uint8_t* out = px + size_t(y) * stride + size_t(x) * 4;
      out[0] = uint8_t(r / n);
      out[1] = uint8_t(g / n);
      out[2] = uint8_t(b / n);
    }
  }
}

// Bytes of decoded pictures since the cache was last cleared, counted from their headers before
// decoding, so that many large pictures cannot take the memory between them.
std::atomic<uint64_t> gDecodedBytes{0};

// Counts the picture in, or throws when it would take the decoded pictures past their bound.
uint64_t reserveDecoded(std::string_view path, int width, int height) {
  uint64_t need = uint64_t(width) * uint64_t(height) * 4;
  if (gDecodedBytes.fetch_add(need) + need > Sprite::kMaxDecodedPictureBytes) {
    gDecodedBytes.fetch_sub(need);
    throw Error("the picture \"" + std::string(path) + "\" (" + std::to_string(width) + " × " + std::to_string(height) +
                ") would take the decoded pictures past " + std::to_string(Sprite::kMaxDecodedPictureBytes >> 20) + " MB");
  }
  return need;
}

RgbaImage preparedPicture(const std::vector<uint8_t>& bytes, const std::string& path) {
  RgbaImage img = decodeImage(bytes, path);
  bleedColourIntoClearPixels(img);
  return img;
}

// The picture from its file: decoded ahead of time, or once more after a backend let its pixels
// go (from the file it was first found in: the store may have another root or language by then).
std::function<RgbaImage()> decodeFile(std::filesystem::path file, std::string path) {
  return [file = std::move(file), path = std::move(path)] {
    auto bytes = ResourceStore::readFile(file);
    if (!bytes) throw Error("the picture \"" + path + "\" cannot be read");
    return preparedPicture(*bytes, path);
  };
}

// The first 24 bytes of a file and its last 12, which is all pngSize() reads, and the file's size:
// the rest is read by whoever decodes the picture.
struct FileEnds {
  std::vector<uint8_t> bytes;
  uint64_t fileSize = 0;
};
std::optional<FileEnds> readEnds(const std::filesystem::path& file) {
  int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  FileEnds ends;
  bool ok = fstat(fd, &st) == 0 && st.st_size >= 36;
  if (ok) {
    ends.fileSize = uint64_t(st.st_size);
    ends.bytes.resize(36);
    ok = pread(fd, ends.bytes.data(), 24, 0) == 24 && pread(fd, ends.bytes.data() + 24, 12, st.st_size - 12) == 12;
  }
  close(fd);
  if (!ok) return std::nullopt;
  return ends;
}

TexturePtr loadTexture(std::string_view path) {
  auto file = ResourceStore::find(path);
  auto bytes = file ? ResourceStore::readFile(*file) : std::nullopt;
  if (!bytes) throw Error("no picture \"" + std::string(path) + "\" in the resource store");
  auto size = pngSize(*bytes);  // none: the decoder says what is wrong
  uint64_t need = size ? reserveDecoded(path, size->first, size->second) : 0;
  RgbaImage img;
  try {
    img = preparedPicture(*bytes, std::string(path));
  } catch (...) {
    gDecodedBytes.fetch_sub(need);
    throw;
  }
  return std::make_shared<const Texture>(std::move(img), std::string(path), decodeFile(*file, std::string(path)));
}

}  // namespace

SpritePtr Sprite::load(std::string_view path) {
  auto& c = cache();
  if (auto it = c.find(path); it != c.end()) return it->second;
  auto s = make(loadTexture(path), std::string(path), {});
  s->plain_ = true;
  c.emplace(std::string(path), s);
  return s;
}

namespace {
// Threads that decode pictures in the background, in the order given; a picture drawn before
// they reach it is decoded by the main loop there and then. They end when none is left, and more
// may come later: the pictures of a screen, ahead of it.
class DecodeWorkers {
 public:
  ~DecodeWorkers() { finish(); }
  void add(std::vector<std::shared_ptr<DeferredPixels>> jobs) {
    std::unique_lock lock(mutex_);
    joinEnded(lock);
    stop_ = false;
    for (auto& j : jobs) jobs_.push_back(std::move(j));
    size_t want = std::min(jobs_.size(), std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8));
    for (; running_ < want; ++running_) threads_.emplace_back([this] { work(); });
  }
  // Pictures under way are finished; the others are left to whoever draws them.
  void finish() {
    std::vector<std::thread> threads;
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
      jobs_.clear();
      ended_.clear();
      threads.swap(threads_);
    }
    for (auto& t : threads) t.join();
  }

 private:
  // A thread that ended holds its stack, and in the browser one of the few workers started
  // beforehand, until it is joined: joined before others start, lest they find no worker free.
  // Returns with the lock held and none ended, so that none ends before the others have started.
  void joinEnded(std::unique_lock<std::mutex>& lock) {
    while (!ended_.empty()) {
      std::vector<std::thread> ended;
      for (auto it = threads_.begin(); it != threads_.end();)
        if (std::find(ended_.begin(), ended_.end(), it->get_id()) != ended_.end()) {
          ended.push_back(std::move(*it));
          it = threads_.erase(it);
        } else {
          ++it;
        }
      ended_.clear();  // with those of threads that finish() has taken and joined
      lock.unlock();
      for (auto& t : ended) t.join();
      lock.lock();
    }
  }

  void work() {
    std::unique_lock lock(mutex_);
    while (!stop_ && !jobs_.empty()) {
      auto job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job->runAhead();
      job.reset();
      lock.lock();
    }
    bool last = --running_ == 0;
    ended_.push_back(std::this_thread::get_id());
    lock.unlock();
    endDecoderThread();
    // What the decoders freed (the files' bytes, the decoder's buffers) stays in their arenas.
    if (last) returnFreedMemory();
  }

  std::mutex mutex_;
  std::deque<std::shared_ptr<DeferredPixels>> jobs_;
  size_t running_ = 0;
  bool stop_ = false;
  std::vector<std::thread> threads_;  // joined by finish(), ended or not
  std::vector<std::thread::id> ended_;  // of threads_, those past their last job
};

DecodeWorkers& decodeWorkers() {
  static DecodeWorkers w;
  return w;
}
}  // namespace

void Sprite::preload(const std::vector<std::string>& paths) {
  std::vector<std::shared_ptr<DeferredPixels>> jobs;
  size_t smallest = 0, smallestBytes = SIZE_MAX;
  for (const std::string& p : paths) {
    if (cache().contains(p)) continue;
    auto file = ResourceStore::find(p);
    auto ends = file ? readEnds(*file) : std::nullopt;
    auto size = ends ? pngSize(ends->bytes) : std::nullopt;
    if (!size) continue;  // load() says what is wrong when the picture is asked for
    try {
      reserveDecoded(p, size->first, size->second);
    } catch (const Error&) {
      continue;  // and so it does for a picture past the bound
    }
    if (ends->fileSize < smallestBytes) {
      smallestBytes = ends->fileSize;
      smallest = jobs.size();
    }
    // The decoder reads the file: the main loop reads only the ends that give the size.
    auto job = std::make_shared<DeferredPixels>(decodeFile(*file, p));
    auto s = make(std::make_shared<const Texture>(size->first, size->second, job, p, decodeFile(*file, p)), p, {});
    s->plain_ = true;
    cache().emplace(p, s);
    jobs.push_back(std::move(job));
  }
  if (jobs.empty()) return;
  // The first picture that decodes sets up the PNG loader, which must not be raced: here, the
  // smallest first, then one by one until one decodes.
  std::rotate(jobs.begin(), jobs.begin() + std::ptrdiff_t(smallest), jobs.begin() + std::ptrdiff_t(smallest) + 1);
  size_t first = 0;
  while (first < jobs.size()) {
    jobs[first]->run();
    if (jobs[first++]->error().empty()) break;
  }
  jobs.erase(jobs.begin(), jobs.begin() + std::ptrdiff_t(first));
  decodeWorkers().add(std::move(jobs));
}

void Sprite::postpone(const std::vector<std::string>& paths) {
  bool freed = false;
  for (const std::string& p : paths)
    if (auto it = cache().find(p); it != cache().end()) freed = it->second->texture()->postpone() || freed;
  if (freed) returnFreedMemory();  // blocks of the decoders' arenas, which the main loop does not reuse
}

std::vector<std::string> Sprite::picturesUnder(const Node& node, const std::vector<const Node*>& leaveOut) {
  std::set<std::string> found;
  std::function<void(const Value&)> look = [&](const Value& v) {
    if (v.isString() && cache().contains(v.asString())) found.insert(v.asString());
    else if (v.isArray())
      for (const Value& e : v.asArray()) look(e);
    else if (v.isObject())
      for (const auto& [key, e] : v.asObject()) look(e);
  };
  std::function<void(const Node&)> walk = [&](const Node& n) {
    if (std::find(leaveOut.begin(), leaveOut.end(), &n) != leaveOut.end()) return;
    for (const auto& c : n.components())
      for (const FieldInfo* f : c->type().allFields()) look(f->save(c.get()));
    for (const auto& child : n.children()) walk(*child);
  };
  walk(node);
  return {found.begin(), found.end()};
}

void Sprite::decodeAhead(const std::vector<std::string>& paths) {
  std::vector<std::shared_ptr<DeferredPixels>> jobs;
  for (const std::string& p : paths)
    if (auto it = cache().find(p); it != cache().end())
      if (auto job = it->second->texture()->ahead()) jobs.push_back(std::move(job));
  if (!jobs.empty()) decodeWorkers().add(std::move(jobs));
}

SpritePtr Sprite::load(std::string_view path, const SpriteOptions& options) {
  TexturePtr tex;
  auto& c = cache();
  if (auto it = c.find(path); it != c.end()) tex = it->second->texture();
  else tex = load(path)->texture();  // the texture is shared with the plain sprite of this path
  return create(std::move(tex), std::string(path), options);
}

SpritePtr Sprite::create(TexturePtr texture, std::string name, const SpriteOptions& options) {
  return make(std::move(texture), std::move(name), options);
}

std::shared_ptr<Sprite> Sprite::make(TexturePtr texture, std::string name, const SpriteOptions& options) {
  if (!texture) throw Error("the sprite \"" + name + "\" has no texture");
  auto s = std::shared_ptr<Sprite>(new Sprite());
  float tw = float(texture->width()), th = float(texture->height());
  s->rect_ = options.rect.value_or(SpriteRect{0, 0, tw, th});
  const SpriteRect& r = s->rect_;
  if (r.x < 0 || r.y < 0 || r.width <= 0 || r.height <= 0 || r.x + r.width > tw || r.y + r.height > th)
    throw Error("the sprite \"" + name + "\" has a rectangle outside its texture of " +
                std::to_string(texture->width()) + " × " + std::to_string(texture->height()));
  if (options.border) {
    s->border_ = *options.border;
  } else {
    auto& stored = storedBorders();
    if (auto it = stored.find(name); it != stored.end()) s->border_ = it->second;
  }
  const SpriteBorder& b = s->border_;
  if (b.left < 0 || b.right < 0 || b.bottom < 0 || b.top < 0 || b.left + b.right > r.width ||
      b.bottom + b.top > r.height)
    throw Error("the sprite \"" + name + "\" has a border wider than the sprite");
  s->readable_ = options.readable;
  s->name_ = std::move(name);
  s->texture_ = std::move(texture);
  return s;
}

void Sprite::clearCache() {
  decodeWorkers().finish();
  cache().clear();
  gDecodedBytes = 0;
  borderTable() = {};
}

void Sprite::checkReadable(int x, int y) const {
  if (!readable_) throw TextureNotReadable("the texture of the sprite \"" + name_ + "\" is not readable");
  const int w = texture_->width(), h = texture_->height();
  if (x < 0 || y < 0 || x >= w || y >= h)
    throw Error("pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") lies outside the texture of \"" +
                name_ + "\" (" + std::to_string(w) + " × " + std::to_string(h) + ")");
}

Rgba8 Sprite::pixel(int x, int y) const {
  checkReadable(x, y);
  bool dropped = texture_->pixelsDropped();
  Rgba8 p = texture_->pixels().pixelBottomLeft(x, y);
  if (dropped) texture_->dropPixels();  // the backend still holds its copy
  return p;
}

bool Sprite::shows(int x, int y) const {
  checkReadable(x, y);
  return texture_->shows(x, texture_->height() - 1 - y);
}

void FieldTraits<SpritePtr>::load(SpritePtr& f, const Value& v, LoadContext& ctx) {
  if (v.isNull()) return f.reset();
  if (v.isString()) {
    f = Sprite::load(v.asString());
    return;
  }
  if (!v.isObject()) failKind("a picture path or {path, rect, border, readable}", v);
  const Value* path = v.find("path");
  if (!path || !path->isString()) ctx.fail("a sprite object needs a \"path\" text");
  SpriteOptions o;
  for (auto& [key, val] : v.asObject()) {
    float n[4];
    if (key == "path") continue;
    if (key == "rect") {
      loadFloats(n, 4, val);
      o.rect = SpriteRect{n[0], n[1], n[2], n[3]};
    } else if (key == "border") {
      loadFloats(n, 4, val);
      o.border = SpriteBorder{n[0], n[1], n[2], n[3]};
    } else if (key == "readable") {
      if (!val.isBool()) failKind("true or false", val);
      o.readable = val.asBool();
    } else {
      ctx.fail("unknown key \"" + key + "\" in a sprite");
    }
  }
  f = Sprite::load(path->asString(), o);
}

Value FieldTraits<SpritePtr>::save(const SpritePtr& f) {
  if (!f) return Value();
  if (f->plain()) return Value(f->name());
  SpriteRect r = f->rect();
  SpriteBorder b = f->border();
  Value::Object o;
  o.emplace("path", Value(f->name()));
  o.emplace("rect", Value(Value::Array{r.x, r.y, r.width, r.height}));
  o.emplace("border", Value(Value::Array{b.left, b.bottom, b.right, b.top}));
  o.emplace("readable", Value(f->readable()));
  return Value(std::move(o));
}

}  // namespace gb
