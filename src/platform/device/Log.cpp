#include "platform/device/Log.h"

#include <cstdio>

namespace gb {
namespace {
std::mutex gMutex;
std::vector<std::string> gLines;
bool gEcho = true;
size_t gErrors = 0;
std::string gLastError;
constexpr size_t kMaxKept = 10000;  // a long monkey run must not grow the log without bound
}  // namespace

void Log::info(std::string_view line) { write("", line); }
void Log::error(std::string_view line) {
  {
    std::lock_guard lock(gMutex);
    ++gErrors;
    gLastError = line;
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
  if (gLines.size() >= kMaxKept) gLines.erase(gLines.begin(), gLines.begin() + kMaxKept / 2);
  gLines.emplace_back(line);
  if (gEcho) std::fprintf(stderr, "%.*s%.*s\n", int(prefix.size()), prefix.data(), int(line.size()), line.data());
}

std::vector<std::string> Log::lines() {
  std::lock_guard lock(gMutex);
  return gLines;
}

bool Log::contains(std::string_view text) {
  std::lock_guard lock(gMutex);
  for (auto& l : gLines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

void Log::clear() {
  std::lock_guard lock(gMutex);
  gLines.clear();
  gErrors = 0;
  gLastError.clear();
}

void Log::setEcho(bool toStderr) {
  std::lock_guard lock(gMutex);
  gEcho = toStderr;
}

}  // namespace gb
