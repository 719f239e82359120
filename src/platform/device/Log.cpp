#include "platform/device/Log.h"

#include <algorithm>
#include <cstdio>

namespace gb {
namespace {
// A long monkey run must not grow the log without bound: past either limit the older half of
// the lines goes. The lines are kept in one buffer reserved at the first line, so a line
// written afterwards allocates nothing (the pages of the buffer are touched as it fills).
constexpr size_t kMaxKept = 10000;            // lines
constexpr size_t kMaxKeptBytes = 1024 * 1024;  // of their text

struct Kept {
  std::string text;            // the lines one after another
  std::vector<size_t> starts;  // where each line begins in text
  std::string_view line(size_t i) const {
    size_t end = i + 1 < starts.size() ? starts[i + 1] : text.size();
    return std::string_view(text).substr(starts[i], end - starts[i]);
  }
  void dropOlderHalf() {
    size_t drop = std::max<size_t>(1, starts.size() / 2), cut = drop < starts.size() ? starts[drop] : text.size();
    text.erase(0, cut);
    starts.erase(starts.begin(), starts.begin() + std::ptrdiff_t(drop));
    for (size_t& s : starts) s -= cut;
  }
  void add(std::string_view line) {
    if (text.capacity() < kMaxKeptBytes) {
      text.reserve(kMaxKeptBytes);
      starts.reserve(kMaxKept);
    }
    line = line.substr(0, kMaxKeptBytes);
    while (!starts.empty() && (starts.size() >= kMaxKept || text.size() + line.size() > kMaxKeptBytes)) dropOlderHalf();
    starts.push_back(text.size());
    text.append(line);
  }
};

std::mutex gMutex;
Kept gKept;
bool gEcho = true;
size_t gErrors = 0;
std::string gLastError;
}  // namespace

void Log::info(std::string_view line) { write("", line); }
void Log::error(std::string_view line) {
  {
    std::lock_guard lock(gMutex);
    ++gErrors;
    gLastError.assign(line);
  }
  write("error: ", line);
}

size_t Log::errorCount() {
  std::lock_guard lock(gMutex);
  return gErrors;
}

std::string Log::lastError() {
  std::lock_guard lock(gMutex);
  return gLastError;
}

void Log::write(std::string_view prefix, std::string_view line) {
  std::lock_guard lock(gMutex);
  gKept.add(line);
  if (gEcho) std::fprintf(stderr, "%.*s%.*s\n", int(prefix.size()), prefix.data(), int(line.size()), line.data());
}

std::vector<std::string> Log::lines() {
  std::lock_guard lock(gMutex);
  std::vector<std::string> out;
  out.reserve(gKept.starts.size());
  for (size_t i = 0; i < gKept.starts.size(); ++i) out.emplace_back(gKept.line(i));
  return out;
}

bool Log::contains(std::string_view text) {
  std::lock_guard lock(gMutex);
  for (size_t i = 0; i < gKept.starts.size(); ++i)
    if (gKept.line(i).find(text) != std::string_view::npos) return true;
  return false;
}

void Log::clear() {
  std::lock_guard lock(gMutex);
  gKept.text.clear();
  gKept.starts.clear();
  gErrors = 0;
  gLastError.clear();
}

void Log::setEcho(bool toStderr) {
  std::lock_guard lock(gMutex);
  gEcho = toStderr;
}

}  // namespace gb
