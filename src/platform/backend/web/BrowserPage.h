#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace gb {

// The page around the program in the browser: what the browser does for it, and what the page
// reports to it. Main thread only.
class BrowserPage {
 public:
  static void onInput(void (*wake)());  // called at every input event on the page
  static void onBack(void (*back)());   // the browser's back button

  static void openInNewTab(const std::string& url);
  // The share sheet with the text and the picture where the browser has one that takes files;
  // else the text to the clipboard and the picture as a download. An empty png: text only.
  static void share(const std::string& text, std::span<const uint8_t> png, const std::string& fileName);
  static void download(std::span<const uint8_t> bytes, const std::string& fileName, const std::string& type);
  static void vibrate(const std::vector<int64_t>& pattern);  // ms: on, off, on, ...; {} stops
  // The browser's own microphone prompt (voice processing off); answer comes on the main loop.
  static void askMicrophone(std::function<void(bool allowed)> answer);
  static void frameShown();  // counted in Module.gbFrames; the first one hides the loading bar
  static void ended();       // the app quit: the page says so and offers to start again
};

}  // namespace gb
