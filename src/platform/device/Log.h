#pragma once
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace gb {

// The app's log: one line per entry, written to stderr and kept in memory for tests and the
// state dump. Safe to call from any thread.
class Log {
 public:
  static void info(std::string_view line);
  static void error(std::string_view line);

  static std::vector<std::string> lines();  // every line so far, oldest first
  static bool contains(std::string_view text);  // some line contains text
  static size_t errorCount();                   // error lines since the last clear, kept or not
  static std::string lastError();               // the latest error line; empty when none
  static void clear();
  static void setEcho(bool toStderr);  // tests silence the stderr copy

 private:
  static void write(std::string_view prefix, std::string_view line);
};

}  // namespace gb
