#include "platform/java/Gallery.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/Error.h"
#include "platform/device/DataFolder.h"

namespace gb {
namespace fs = std::filesystem;
namespace {

constexpr size_t kMaxName = 200;  // bytes; well below NAME_MAX with room for " (n)"
constexpr int kMaxTries = 10000;

bool endsWithPng(std::string_view name) {
  if (name.size() < 4) return false;
  std::string tail(name.substr(name.size() - 4));
  for (char& c : tail) c = char(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".png";
}

// Cuts UTF-8 text to at most `size` bytes without splitting a character.
std::string_view cutUtf8(std::string_view s, size_t size) {
  if (s.size() <= size) return s;
  while (size > 0 && (static_cast<unsigned char>(s[size]) & 0xc0) == 0x80) --size;
  return s.substr(0, size);
}

std::string trimBlanksAndDots(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '.')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '.')) s.remove_suffix(1);
  return std::string(s);
}

[[noreturn]] void fail(const fs::path& where, const std::string& what) {
  throw Error("gallery " + where.string() + ": " + what + ": " + std::strerror(errno));
}

void writeAll(int fd, std::span<const uint8_t> bytes, const fs::path& file) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fail(file, "write failed");
    done += size_t(n);
  }
}

}  // namespace

Gallery::Gallery(fs::path folder) : folder_(std::move(folder)) {}

std::string Gallery::fileNameFor(std::string_view title) {
  std::string kept;
  for (char c : title) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f || c == '/' || c == '\\') continue;
    if (c == '.' && !kept.empty() && kept.back() == '.') continue;
    kept += c;
  }
  std::string stem = trimBlanksAndDots(kept);
  if (endsWithPng(stem)) stem = trimBlanksAndDots(stem.substr(0, stem.size() - 4));
  if (stem.empty()) stem = "image";
  return std::string(cutUtf8(stem, kMaxName - 4)) + ".png";
}

namespace {
// Gives tmp the name target unless target exists (false with errno EEXIST). link() refuses an
// existing name in one step; where the file system has no hard links (the browser build's), an
// exclusive create reserves the name and the picture moves over the reservation.
bool claimName(const fs::path& tmp, const fs::path& target) {
  if (::link(tmp.c_str(), target.c_str()) == 0) {
    ::unlink(tmp.c_str());
    return true;
  }
  if (errno != EMLINK && errno != ENOSYS && errno != EPERM && errno != EOPNOTSUPP) return false;
  int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) return false;
  ::close(fd);
  if (::rename(tmp.c_str(), target.c_str()) == 0) return true;
  int e = errno;
  ::unlink(target.c_str());
  errno = e;
  return false;
}
}  // namespace

bool Gallery::isLeftover(std::string_view name) { return name.size() == 16 && name.starts_with(".incoming-"); }

fs::path Gallery::store(std::string_view title, std::span<const uint8_t> png) {
  std::error_code ec;
  fs::create_directories(folder_, ec);
  if (ec) throw Error("gallery " + folder_.string() + ": cannot make the folder: " + ec.message());
  {
    // Once a run for each album, before its first new picture: what killed saves left there.
    static std::mutex mutex;
    static std::set<fs::path> cleaned;
    std::lock_guard lock(mutex);
    if (cleaned.insert(folder_).second) DataFolder::removeLeftovers(folder_, &Gallery::isLeftover);
  }

  std::string tmpl = (folder_ / ".incoming-XXXXXX").string();
  int fd = ::mkstemp(tmpl.data());
  if (fd < 0) fail(folder_, "cannot create a file");
  fs::path tmp = tmpl;
  try {
    ::fchmod(fd, 0644);  // a picture for the user's other programs, unlike mkstemp's 0600
    writeAll(fd, png, tmp);
    if (::fsync(fd) != 0) fail(tmp, "fsync failed");
    int rc = ::close(fd);
    fd = -1;
    if (rc != 0) fail(tmp, "close failed");

    // link() fails on an existing name instead of replacing it, so two saves never collide.
    std::string name = fileNameFor(title);
    std::string stem = name.substr(0, name.size() - 4);
    for (int n = 1; n <= kMaxTries; ++n) {
      fs::path target = folder_ / (n == 1 ? name : stem + " (" + std::to_string(n) + ").png");
      if (claimName(tmp, target)) {
        DataFolder::syncFolder(folder_);  // else a crash soon after may lose the new name
        return target;
      }
      if (errno != EEXIST) fail(target, "cannot create");
    }
    errno = EEXIST;
    fail(folder_ / name, "every numbered name is taken");
  } catch (...) {
    if (fd >= 0) ::close(fd);
    ::unlink(tmp.c_str());
    throw;
  }
}

}  // namespace gb
