#include "platform/java/SharedFolder.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "platform/device/DataFolder.h"
#include "platform/device/Log.h"
#include "platform/java/PlayerClass.h"
#include "platform/scene/Scene.h"

namespace gb {
namespace fs = std::filesystem;

namespace {
constexpr int kMaxTries = 10000;
constexpr size_t kNamesKept = 64;  // far more shares than can be under way at once

// The latest names handed out this run: a share whose write is still under way has no file
// yet. A later run may use a name again and replace a file that was shared long before.
std::mutex gNamesMutex;
std::deque<fs::path> gNames;
const bool registered = (Scene::addStaticReset([] {
                           std::lock_guard lock(gNamesMutex);
                           gNames.clear();
                         }),
                         true);
}  // namespace

fs::path SharedFolder::path() {
  fs::path folder = DataFolder::path() / kSharedFolder;
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) throw Error(folder.string() + ": cannot make the folder: " + ec.message());
  return folder;
}

fs::path SharedFolder::newFile(std::string_view stem, std::string_view ext) {
  fs::path folder = path();
  std::lock_guard lock(gNamesMutex);
  for (int n = 1; n <= kMaxTries; ++n) {
    std::string name(stem);
    if (n > 1) name += " (" + std::to_string(n) + ")";
    fs::path file = folder / (name + std::string(ext));
    if (std::find(gNames.begin(), gNames.end(), file) == gNames.end()) {
      if (gNames.size() == kNamesKept) gNames.pop_front();
      gNames.push_back(file);
      return file;
    }
  }
  throw Error(folder.string() + ": every numbered name of \"" + std::string(stem) + "\" is taken");
}

void SharedFolder::prune() {
  try {
    fs::path folder = path();
    DataFolder::removeLeftovers(folder);
    struct File {
      fs::file_time_type time;
      fs::path path;
    };
    std::vector<File> files;
    for (auto& e : fs::directory_iterator(folder)) {
      std::error_code ec;
      if (!e.is_regular_file(ec) || DataFolder::isLeftover(e.path().filename().string())) continue;
      files.push_back({e.last_write_time(ec), e.path()});
    }
    if (files.size() <= kKept) return;
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.time > b.time; });
    for (size_t i = kKept; i < files.size(); ++i) {
      std::error_code ec;
      fs::remove(files[i].path, ec);
      if (ec) Log::error("shared file " + files[i].path.string() + ": cannot remove: " + ec.message());
    }
  } catch (const std::exception& e) {
    Log::error(std::string("shared files: ") + e.what());
  }
}

}  // namespace gb
