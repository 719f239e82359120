#include "platform/store/ResourceStore.h"

#include <algorithm>
#include <fstream>
#include <mutex>
#include <string>
#include <system_error>

#include "platform/device/Language.h"
#include "platform/device/Log.h"

namespace gb {
namespace fs = std::filesystem;
namespace {
std::mutex gMutex;
std::optional<fs::path> gOverride;

fs::path programFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path();
}

bool acceptable(std::string_view path) {
  fs::path p{std::string(path)};
  if (path.empty() || p.is_absolute()) {
    Log::error("resource path \"" + std::string(path) +
               "\" refused: it must be relative to the resource store");
    return false;
  }
  for (auto& part : p)
    if (part == "..") {
      Log::error("resource path \"" + std::string(path) + "\" refused: it must not leave the resource store");
      return false;
    }
  return true;
}
}  // namespace

void ResourceStore::setOverride(std::optional<fs::path> root) {
  std::lock_guard lock(gMutex);
  gOverride = std::move(root);
}

std::vector<fs::path> ResourceStore::roots() {
  std::vector<fs::path> out;
  {
    std::lock_guard lock(gMutex);
    if (gOverride) out.push_back(*gOverride);
  }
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

std::optional<fs::path> ResourceStore::find(std::string_view path) {
  if (!acceptable(path)) return std::nullopt;
  // The language's folder sits beside the file: "sound/click" in Russian is "sound/ru/click".
  fs::path plain{std::string(path)};
  fs::path localised = plain.parent_path() / Language::systemLanguage() / plain.filename();
  for (const fs::path& root : roots()) {
    for (const fs::path& p : {localised, plain}) {
      for (const char* ext : {"", ".wav", ".png", ".json", ".ttf"}) {
        fs::path candidate = root / (p.string() + ext);
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec)) return candidate;
      }
    }
  }
  return std::nullopt;
}

std::vector<std::string> ResourceStore::list(std::string_view folder) {
  std::vector<std::string> out;
  if (!acceptable(folder)) return out;
  for (const fs::path& root : roots()) {
    std::error_code ec;
    for (fs::directory_iterator it(root / std::string(folder), ec), end; !ec && it != end; it.increment(ec)) {
      if (!it->is_regular_file(ec)) continue;
      // Named as find() takes them: without one of its extensions.
      const fs::path& f = it->path();
      std::string ext = f.extension().string();
      if (ext.empty()) out.push_back(std::string(folder) + "/" + f.filename().string());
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
