#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace gb::test {

// The program under test run as a child process, for what only a whole process shows: exit
// codes, messages, crashes and kills.
struct ChildResult {
  int exitCode = -1;  // -1 when it did not exit by itself
  int signal = 0;     // the signal that ended it, or 0
  bool timedOut = false;
  std::string out, err;
  std::string all() const { return out + err; }
};

// Runs `args` (args[0] is the program) with the environment plus `env`, waits for it at most
// `timeoutSeconds` (then kills it) and collects what it wrote.
// `inChild` runs in the child just before the program starts (limits, another user).
ChildResult runChild(const std::vector<std::string>& args,
                     const std::vector<std::pair<std::string, std::string>>& env = {}, double timeoutSeconds = 120,
                     const std::function<void()>& inChild = {});

// The program beside the tests, with the headless flags every run here needs.
std::vector<std::string> glimmerbox(const std::filesystem::path& dataDir, std::vector<std::string> more = {});
// Its environment: no window or sound device, English, and saved pictures kept inside the data
// folder, never in the user's own.
std::vector<std::pair<std::string, std::string>> headlessEnv(const std::filesystem::path& dataDir);
std::filesystem::path builtData();  // the assets and scene that the build laid out

}  // namespace gb::test
