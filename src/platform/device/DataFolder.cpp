/*
 * Finds the app's data folder and reads and writes files so that an interrupted write leaves the
 * old content in place. A write fills a temporary file beside the target, syncs it, renames it
 * over the target and then syncs the folder. If the program dies before the rename, the temporary
 * file remains, and removeLeftovers() recognises it by its name and age. Most failures throw an
 * Error that names the path; the clean-up logs or skips them instead.
 */
#include "platform/device/DataFolder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>

#include "platform/Error.h"
#include "platform/device/Log.h"

namespace gb {
namespace fs = std::filesystem;
namespace {
std::mutex gMutex;
std::optional<fs::path> gOverride;

std::string reason() { return std::strerror(errno); }

[[noreturn]] void fail(const fs::path& p, const std::string& what) { throw Error(p.string() + ": " + what); }

fs::path homeFolder() {
  const char* home = std::getenv("HOME");
  // A relative path is passed over, since it would depend on the current directory.
  if (home && home[0] == '/') return home;
  // Services started without HOME still have an account entry.
  struct passwd pw, *found = nullptr;
  char buf[4096];
  if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && pw.pw_dir && pw.pw_dir[0] == '/')
    return pw.pw_dir;
  return {};
}

// mkdir -p, the last level with 0700 so other users cannot read the app's files.
void makeFolder(const fs::path& folder) {
  std::error_code ec;
  // A folder that exists keeps the permissions it has.
  if (fs::is_directory(folder, ec)) return;
  if (folder.has_parent_path()) {
    fs::create_directories(folder.parent_path(), ec);
    if (ec) fail(folder.parent_path(), "cannot create folder: " + ec.message());
  }
  // Another process may have made it since the check above, so EEXIST passes here and the next
  // line makes sure that it is a folder.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    fail(folder, "cannot create folder: " + reason());
  if (!fs::is_directory(folder, ec)) fail(folder, "exists but is not a folder");
}

void writeAll(int fd, const uint8_t* data, size_t size, const fs::path& tmp) {
  // One write may take only part of the bytes, and a signal may interrupt it before any; the loop
  // goes on from where it stopped.
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail(tmp, "write failed: " + reason());
    data += n;
    size -= size_t(n);
  }
}
}  // namespace

void DataFolder::setOverride(std::optional<fs::path> folder) {
  std::lock_guard lock(gMutex);
  gOverride = std::move(folder);
}

// The override comes first, then XDG_DATA_HOME, then the home folder. Nothing is created here;
// path() does that.
fs::path DataFolder::resolve() {
  {
    std::lock_guard lock(gMutex);
    if (gOverride) return *gOverride;
  }
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return fs::path(xdg) / "glimmerbox";
  fs::path home = homeFolder();
  if (home.empty()) throw Error("no data folder: neither XDG_DATA_HOME nor HOME is an absolute path");
  return home / ".local" / "share" / "glimmerbox";
}

fs::path DataFolder::path() {
  fs::path folder = resolve();
  makeFolder(folder);
  return folder;
}

void DataFolder::writeFileAtomic(const fs::path& file, std::string_view text) {
  writeFileAtomic(file, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

void DataFolder::writeFileAtomic(const fs::path& file, std::span<const uint8_t> bytes) {
  writeFileAtomic(file, std::span(&bytes, 1));
}

void DataFolder::writeFileAtomic(const fs::path& file, std::span<const std::span<const uint8_t>> parts) {
  // A path such as "saves/" ends in no name and is refused before anything is created.
  if (file.filename().empty()) fail(file, "not a file name");
  fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  // In the target's own folder, because a rename cannot cross file systems. For "save.json" the
  // name is ".save.json.tmp-" and six characters that mkstemp fills in.
  std::string tmpl = (folder / ("." + file.filename().string() + ".tmp-XXXXXX")).string();
  int fd = ::mkstemp(tmpl.data());
  if (fd < 0) fail(file, "cannot create a temporary file: " + reason());
  fs::path tmp = tmpl;
  try {
    for (std::span<const uint8_t> bytes : parts) writeAll(fd, bytes.data(), bytes.size(), tmp);
    // The content must reach the disk before the rename, or a crash could leave the new name on
    // incomplete data.
    if (::fsync(fd) != 0) fail(tmp, "fsync failed: " + reason());
    int rc = ::close(fd);
    // Cleared before the result is checked, so the handler below does not close the descriptor a
    // second time.
    fd = -1;
    if (rc != 0) fail(tmp, "close failed: " + reason());
    if (::rename(tmp.c_str(), file.c_str()) != 0) fail(file, "cannot replace: " + reason());
  } catch (...) {
    if (fd >= 0) ::close(fd);
    ::unlink(tmp.c_str());
    throw;
  }
  // The rename itself is made durable here. An error at this point still throws, though the file
  // already has its new content.
  syncFolder(folder);
}

void DataFolder::syncFolder(const fs::path& folder) {
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) fail(folder, "cannot open folder to sync it: " + reason());
  int rc = ::fsync(dir);
  // Saved at once, because close() may overwrite errno.
  int err = errno;
  ::close(dir);
  if (rc != 0) fail(folder, std::string("fsync of the folder failed: ") + std::strerror(err));
}

bool DataFolder::isLeftover(std::string_view name) {
  size_t tmp = name.rfind(".tmp-");
  // 11 is the length of ".tmp-" plus six characters. In ".a.tmp-AbC123" the mark is found at 2,
  // which leaves 11; a mark at 1 would mean an empty file name.
  return name.size() > 1 && name[0] == '.' && tmp != std::string_view::npos && tmp > 1 && name.size() - tmp == 11;
}

int DataFolder::removeLeftovers(const fs::path& folder, bool (*isLeftover)(std::string_view)) {
  // A younger file may belong to a write that is still under way.
  constexpr auto kMinAge = std::chrono::minutes(1);
  int removed = 0;
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  if (ec) return 0;
  const auto now = fs::file_time_type::clock::now();
  // A failed increment turns the iterator into the end one, so the loop stops there.
  for (; it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    if (!isLeftover(p.filename().string()) || !it->is_regular_file(ec)) continue;
    auto written = it->last_write_time(ec);
    if (ec || now - written < kMinAge) continue;
    if (fs::remove(p, ec)) ++removed;
    else if (ec) Log::error(p.string() + ": cannot remove what an interrupted write left: " + ec.message());
  }
  if (removed > 0) Log::info(folder.string() + ": removed " + std::to_string(removed) + " files that interrupted writes left");
  return removed;
}

std::optional<std::vector<uint8_t>> DataFolder::readFile(const fs::path& file) {
  std::error_code ec;
  // A missing file gives nullopt and an empty one an empty list, so callers can tell them apart.
  if (!fs::exists(file, ec)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) fail(file, "cannot open for reading");
  std::vector<uint8_t> out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) fail(file, "read failed");
  return out;
}

}  // namespace gb
