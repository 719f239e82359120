#pragma once
#include <sys/types.h>
#include <functional>
#include <string>
#include <vector>

namespace gb {

// Opens addresses with the system's handler. Every address asked for is recorded, for tests and
// the state dump, whatever the launcher does with it. The default launcher runs `xdg-open`;
// headless runs only record.
class UrlOpener {
 public:
  using Launcher = std::function<void(const std::string& url)>;

  static void open(const std::string& url);
  static std::vector<std::string> openedUrls();  // oldest first
  static void clearOpened();

  static void setLauncher(Launcher launcher);  // an empty launcher only records
  static void useSystemLauncher();             // back to xdg-open

  // Starts `xdg-open url` (the address as one argument, no shell) and returns its process id,
  // or -1 with one log line when xdg-open is not on PATH or cannot be started. The caller reaps it.
  static pid_t spawnXdgOpen(const std::string& url);
};

}  // namespace gb
