#include "platform/store/ResourceStore.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "platform/device/Language.h"
#include "platform/device/Log.h"

namespace gb {
namespace fs = std::filesystem;
namespace {
std::mutex gMutex;
std::optional<fs::path> gOverride;

// The names of a folder's regular files (links followed), from one listing of the folder.
using Listing = std::unordered_set<std::string>;
// Under gMutex, and forgotten with the override: folders by their path, and the roots as texts.
std::unordered_map<std::string, std::shared_ptr<const Listing>> gListings;
std::vector<std::string> gRootTexts;

fs::path programFolder() {
  static const fs::path folder = [] {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
  }();
  return folder;
}

// A lookup is a few names in a set, where trying each candidate file cost a system call each:
// up to ten per resource over two folders, for every sound and picture of a start-up.
std::shared_ptr<const Listing> listing(const std::string& folder) {
  {
    std::lock_guard lock(gMutex);
    if (auto it = gListings.find(folder); it != gListings.end()) return it->second;
  }
  auto names = std::make_shared<Listing>();
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (std::error_code fileEc; it->is_regular_file(fileEc)) names->insert(it->path().filename().string());
  std::lock_guard lock(gMutex);
  return gListings.emplace(folder, std::move(names)).first->second;
}

bool acceptable(std::string_view path) {
  if (path.empty() || path.front() == '/') {
    Log::error("resource path \"" + std::string(path) +
               "\" refused: it must be relative to the resource store");
    return false;
  }
  for (size_t start = 0; start <= path.size();) {
    size_t end = std::min(path.find('/', start), path.size());
    if (path.substr(start, end - start) == "..") {
      Log::error("resource path \"" + std::string(path) + "\" refused: it must not leave the resource store");
      return false;
    }
    start = end + 1;
  }
  return true;
}

// Folder texts joined with one slash, empty parts left out.
std::string joined(std::string_view a, std::string_view b) {
  if (a.empty() || b.empty()) return std::string(a.empty() ? b : a);
  std::string out(a);
  if (out.back() != '/') out += '/';
  out += b;
  return out;
}

// The search roots; the caller holds gMutex.
std::vector<fs::path> rootsHeld() {
  std::vector<fs::path> out;
  if (gOverride) out.push_back(*gOverride);
  // A build keeps its data beside the program; an installed tree keeps it in share/, wherever
  // the tree was installed or moved to.
  if (fs::path bin = programFolder(); !bin.empty()) {
    out.push_back(bin / "data");
    out.push_back((bin.parent_path() / "share" / "glimmerbox").lexically_normal());
  }
  fs::path installed(GB_DATA_INSTALL_DIR);
  if (std::find(out.begin(), out.end(), installed) == out.end()) out.push_back(installed);
  return out;
}

std::vector<std::string> rootTexts() {
  std::lock_guard lock(gMutex);
  if (gRootTexts.empty())
    for (const fs::path& root : rootsHeld()) gRootTexts.push_back(root.string());
  return gRootTexts;
}
}  // namespace

void ResourceStore::setOverride(std::optional<fs::path> root) {
  std::lock_guard lock(gMutex);
  gOverride = std::move(root);
  gListings.clear();
  gRootTexts.clear();
}

std::vector<fs::path> ResourceStore::roots() {
  std::lock_guard lock(gMutex);
  return rootsHeld();
}

std::optional<fs::path> ResourceStore::find(std::string_view path) {
  if (!acceptable(path)) return std::nullopt;
  // The language's folder sits beside the file: "sound/click" in Russian is "sound/ru/click".
  size_t slash = path.rfind('/');
  std::string_view folder = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
  std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
  std::string language = Language::systemLanguage();
  auto search = [&](auto&& has) -> std::optional<fs::path> {
    for (const std::string& root : rootTexts()) {
      std::string plain = joined(root, folder);
      for (const std::string& dir : {joined(plain, language), plain})
        for (const char* ext : {"", ".wav", ".png", ".json", ".ttf"})
          if (has(dir, name + ext)) return fs::path(joined(dir, name + ext));
    }
    return std::nullopt;
  };
  if (auto found = search([](const std::string& dir, const std::string& file) { return listing(dir)->contains(file); }))
    return found;
  // Not listed: the files themselves, for one written since its folder was listed (a rare miss
  // costs what every lookup once did). Its folder is listed again when next searched.
  auto found = search([](const std::string& dir, const std::string& file) {
    std::error_code ec;
    return fs::is_regular_file(joined(dir, file), ec);
  });
  if (found) {
    std::lock_guard lock(gMutex);
    gListings.erase(found->parent_path().string());
  }
  return found;
}

std::vector<std::string> ResourceStore::list(std::string_view folder) {
  std::vector<std::string> out;
  if (!acceptable(folder)) return out;
  for (const std::string& root : rootTexts()) {
    for (const std::string& file : *listing(joined(root, folder))) {
      // Named as find() takes them: without one of its extensions.
      fs::path f(file);
      std::string ext = f.extension().string();
      if (ext.empty()) out.push_back(std::string(folder) + "/" + file);
      else if (ext == ".wav" || ext == ".png" || ext == ".json" || ext == ".ttf")
        out.push_back(std::string(folder) + "/" + f.stem().string());
    }
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::optional<std::vector<uint8_t>> ResourceStore::readBytes(std::string_view path) {
  auto file = find(path);
  if (!file) return std::nullopt;
  return readFile(*file);
}

std::optional<std::vector<uint8_t>> ResourceStore::readFile(const fs::path& file) {
  // One read of the whole file: byte by byte through a stream iterator cost a tenth of start-up.
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  std::vector<uint8_t> bytes;
  std::streamoff size = in ? std::streamoff(in.tellg()) : -1;
  if (size > 0) {
    bytes.resize(size_t(size));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), size);
  }
  if (!in || size < 0) {
    Log::error("resource file " + file.string() + " cannot be read");
    return std::nullopt;
  }
  return bytes;
}

}  // namespace gb
