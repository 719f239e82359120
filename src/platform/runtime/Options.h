#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gb {

// The program's command line.
struct Options {
  bool headless = false;
  bool help = false, version = false;
  std::string script;          // --script FILE: a headless script (also runs in a window)
  std::string screenshots;     // --screenshots DIR: where `screenshot NAME` writes
  int width = 1080, height = 1920;  // --size WxH
  bool sizeGiven = false;      // a window opens at --size, else at a size that fits the display
  int fps = 60;                // --fps N: the virtual step
  uint64_t seed = 1;           // --seed N
  bool seedGiven = false;
  std::string lang;            // --lang CODE
  std::string dataDir;         // --data-dir DIR
  std::string assetsDir;       // --assets DIR: the resource store's folder
  std::string scene;           // --scene FILE: the scene file (default: scene/glimmerbox.json in the assets)
  std::string permission = "ask-grant";  // --permission granted|denied|ask-grant|ask-deny
  std::string ads = "fill";    // --ads fill|nofill|second-only
  std::string mic = "silence";   // --mic silence|tone:AMPLITUDE|FILE.wav
  std::vector<std::pair<std::string, std::string>> store;  // --store KEY=VALUE, repeatable
  std::string recordAudio;     // --record-audio FILE.wav: everything played, headless
  bool drawEveryFrame = false;  // --draw-every-frame: headless runs draw only when pixels are read
  bool editorRun = false;      // --editor-run: share and save only log what they would do
  long monkey = 0;             // --monkey N: random events instead of a script

  // Parses argv; on a bad flag returns the one-line message instead.
  static std::pair<Options, std::optional<std::string>> parse(const std::vector<std::string>& args);
  static std::string usage();
};

}  // namespace gb
