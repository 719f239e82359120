/*
 * Records each address asked for and passes it to the current launcher, by default one that finds
 * xdg-open on PATH, spawns it and leaves a detached thread to wait for its end. The mutex guards
 * the record and the launcher, which may be used from several threads.
 */
#include "platform/device/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>

#include "platform/RecordLimit.h"
#include "platform/device/Log.h"

extern char** environ;

namespace gb {
namespace {
std::mutex gMutex;
std::vector<std::string> gOpened;

void systemLaunch(const std::string& url) {
  pid_t pid = UrlOpener::spawnXdgOpen(url);
  if (pid <= 0) return;
  // xdg-open hands the address on and ends; reaping it off the main loop keeps no zombie.
  std::thread([pid] {
    int status;
    // A signal can interrupt the wait; stopping there would leave the child unreaped.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

UrlOpener::Launcher gLauncher = systemLaunch;

std::string findOnPath(std::string_view program) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "";
  while (!rest.empty()) {
    size_t colon = rest.find(':');
    std::string_view dir = rest.substr(0, colon);
    // "/usr/bin:/bin" gives "/usr/bin" and leaves "/bin"; the last entry leaves nothing, which
    // ends the loop.
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    if (dir.empty() || dir[0] != '/') continue;  // "", "." or "bin" mean the working folder: never trusted
    std::string candidate = std::string(dir) + "/" + std::string(program);
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}
}  // namespace

void UrlOpener::open(const std::string& url) {
  Launcher launcher;
  {
    std::lock_guard lock(gMutex);
    keepRecord(gOpened, url);
    // Copied so that it runs without the lock: a launcher that calls back into this class would
    // otherwise deadlock, and a slow one would hold up other threads.
    launcher = gLauncher;
  }
  if (launcher) launcher(url);
}

std::vector<std::string> UrlOpener::openedUrls() {
  std::lock_guard lock(gMutex);
  return gOpened;
}

void UrlOpener::clearOpened() {
  std::lock_guard lock(gMutex);
  gOpened.clear();
}

void UrlOpener::setLauncher(Launcher launcher) {
  std::lock_guard lock(gMutex);
  gLauncher = std::move(launcher);
}

void UrlOpener::useSystemLauncher() { setLauncher(systemLaunch); }

pid_t UrlOpener::spawnXdgOpen(const std::string& url) {
  std::string program = findOnPath("xdg-open");
  if (program.empty()) {
    Log::error("cannot open " + url + ": xdg-open is not on PATH");
    return -1;
  }
  std::string arg0 = "xdg-open";
  std::string arg1 = url;
  // argv needs writable strings and a closing null; both strings outlive the spawn call.
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  // posix_spawn returns the error number itself, so the message uses rc and not errno.
  if (rc != 0) {
    Log::error("cannot open " + url + ": starting " + program + " failed: " + std::strerror(rc));
    return -1;
  }
  return pid;
}

}  // namespace gb
