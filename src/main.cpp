/*
 * Parses the command line, answers help and version without starting the app, and otherwise runs
 * the app and turns its outcome into an exit code. A std::exception from the app's construction or
 * run ends as one message on stderr.
 */
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "platform/backend/App.h"
#include "platform/device/DataFolder.h"
#include "platform/runtime/Options.h"
#include "share/Share.h"

// Exit codes: 0 a normal end, 1 a failed script check, 2 a bad command line or scene, 3 no
// display to open a window on.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  auto [options, bad] = gb::Options::parse(args);
  if (bad) {
    std::fprintf(stderr, "glimmerbox: %s\n", bad->c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(gb::Options::usage().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("glimmerbox %s\n", GB_VERSION);
    return 0;
  }
  // Set before the app is constructed, so that its construction and its run both find the value in
  // place.
  gb::Share::setEditorRun(options.editorRun);
  try {
    gb::App app(options);
    int code = app.run();
    if (code == 0 && options.headless && options.script.empty() && options.monkey == 0)
      std::printf(
          "glimmerbox: headless without a script: loaded the scene, ran one frame and ended.\n"
          "Settings are in %s. To walk the app and see it, add --script FILE\n"
          "--screenshots DIR (the tour is tour/tour.gbs in the source tree); --help lists every flag.\n",
          gb::DataFolder::path().c_str());
    return code;
  } catch (const std::exception& e) {
    std::string msg = e.what();
    std::fprintf(stderr, "glimmerbox: %s\n", msg.c_str());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // "no display found" gives 3, "found no display" gives 2.
    return msg.rfind("no display", 0) == 0 ? 3 : 2;
  }
}
