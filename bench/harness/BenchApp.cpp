/*
 * Starts the real application on a fresh scratch folder, feeds it scripts and removes the folder
 * at the end. The constructor joins its own arguments, the caller's flags and the words of an
 * environment variable into one command line, in that order, and builds the app from the parsed
 * result.
 */
#include "harness/BenchApp.h"

#include <cstdlib>
#include <sstream>

#include "platform/Error.h"
#include "platform/device/Log.h"
#include "platform/driver/Script.h"
#include "platform/driver/ScriptRunner.h"
#include "platform/runtime/Options.h"

namespace gb::bench {
namespace {
std::filesystem::path scratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "glimmerbox-bench-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in place, so pattern holds the real path
  // afterwards.
  if (!mkdtemp(pattern.data())) throw Error("no scratch folder can be made in " + pattern);
  return pattern;
}
}  // namespace

std::filesystem::path BenchApp::dataDir() {
  const char* env = std::getenv("GB_BENCH_DATA");
  return env && *env ? std::filesystem::path(env) : std::filesystem::path(GB_BENCH_DATA_DIR);
}

BenchApp::BenchApp(const std::vector<std::string>& flags, bool window) : folder_(scratchFolder()) {
  std::vector<std::string> args{"--data-dir", folder_.string(), "--assets", dataDir().string()};
  if (!window) args.insert(args.begin(), "--headless");
  args.insert(args.end(), flags.begin(), flags.end());
  // GB_BENCH_FLAGS="--lang ru": the same screens in other conditions.
  if (const char* more = std::getenv("GB_BENCH_FLAGS")) {
    std::istringstream words(more);
    for (std::string w; words >> w;) args.push_back(w);
  }
  auto [options, bad] = Options::parse(args);
  if (bad) throw Error(*bad);
  Log::setEcho(false);
  try {
    app_ = std::make_unique<App>(options);
  } catch (...) {
    // A destructor does not run for an object whose constructor threw, so the folder is removed
    // here.
    std::filesystem::remove_all(folder_);
    throw;
  }
}

BenchApp::~BenchApp() {
  // The app goes first, while its data folder still exists.
  app_.reset();
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

void BenchApp::run(const std::string& script) {
  ScriptOutcome r = runScript(parseScript(script, "bench"), "bench", *app_);
  if (r.exitCode != 0) throw Error(r.message);
}

}  // namespace gb::bench
