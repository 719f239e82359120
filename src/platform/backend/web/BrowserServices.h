#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/device/PermissionPrompt.h"

namespace gb {

class DesktopAndroidHost;

// The browser's ways of doing what the app asks of a phone: its own microphone prompt in place
// of the permission dialog, links in a new tab, the share sheet, saved pictures as downloads,
// vibration and the back button. Installed while it exists.
class BrowserServices final : public PermissionPrompt {
 public:
  BrowserServices();
  ~BrowserServices() override;
  BrowserServices(const BrowserServices&) = delete;
  BrowserServices& operator=(const BrowserServices&) = delete;

  void attach(DesktopAndroidHost* host);  // shares through the page; nullptr: none
  void afterFrame();                      // new gallery pictures and vibrations to the page

  void show(const std::string& question, const std::string& allowText, const std::string& denyText,
            std::function<void(bool allowed)> answer) override;

 private:
  void shareLater();

  DesktopAndroidHost* host_ = nullptr;
  size_t gallerySeen_ = 0;
  size_t vibrationsSeen_ = 0;
  // One share is a text and then, maybe, its picture: both go to the page together.
  std::string shareText_;
  std::optional<std::filesystem::path> sharePicture_;
  bool sharePosted_ = false;
};

}  // namespace gb
