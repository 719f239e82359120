/*
 * Turns what the app asks of its Android host into browser actions, in two ways. Clipboard texts
 * and viewer pictures arrive through hooks and wait in fields for one posted share. Gallery
 * pictures and vibrations are found by afterFrame(), which compares the host's lists with the
 * counts already handled. attach() sets both up for a host and must be called again with nullptr
 * or the next host before the old one goes.
 */
#include "platform/backend/web/BrowserServices.h"

#include "platform/backend/web/BrowserPage.h"
#include "platform/device/BackKey.h"
#include "platform/device/DataFolder.h"
#include "platform/device/Log.h"
#include "platform/device/Permission.h"
#include "platform/device/UrlOpener.h"
#include "platform/java/DesktopAndroidHost.h"
#include "platform/rx/MainLoopQueue.h"

namespace gb {
namespace {

// A missing or unreadable picture is logged and comes back empty: a share then sends its text
// alone, and a gallery download is skipped.
std::vector<uint8_t> readPicture(const std::filesystem::path& file) {
  try {
    if (auto bytes = DataFolder::readFile(file)) return *bytes;
    Log::error("share: the picture " + file.string() + " is gone");
  } catch (const std::exception& e) {
    Log::error(std::string("share: ") + e.what());
  }
  return {};
}

// Android counts a pattern from a pause (off, on, off, ...); the browser from a vibration.
std::vector<int64_t> browserPattern(const VibrationRecord& v) {
  switch (v.kind) {
    case VibrationRecord::Kind::OneShot: return {v.milliseconds};
    case VibrationRecord::Kind::Pattern: {
      // The leading 0 is a vibration of no length that shifts the rest into place: {100, 200}, a
      // pause of 100 and then 200 on, becomes {0, 100, 200}.
      std::vector<int64_t> out{0};
      out.insert(out.end(), v.pattern.begin(), v.pattern.end());
      return out;
    }
    case VibrationRecord::Kind::Cancel: break;
  }
  return {};
}

}  // namespace

BrowserServices::BrowserServices() {
  Permission::setPrompt(this);
  UrlOpener::setLauncher([](const std::string& url) { BrowserPage::openInNewTab(url); });
  BrowserPage::onBack(&BackKey::press);
}

BrowserServices::~BrowserServices() {
  // The host's hooks hold this object's address, so they are removed before it goes.
  attach(nullptr);
  Permission::setPrompt(nullptr);
  UrlOpener::setLauncher({});
}

void BrowserServices::attach(DesktopAndroidHost* host) {
  if (host_) {
    host_->setClipboardHook({});
    host_->setImageViewerHook({});
  }
  host_ = host;
  if (!host) return;
  // What the host has already recorded counts as seen; otherwise attaching would download old
  // pictures again.
  gallerySeen_ = host->gallery().size();
  vibrationsSeen_ = host->vibrations().size();
  host->setClipboardHook([this](const std::string& text) {
    shareText_ = text;
    shareLater();
  });
  host->setImageViewerHook([this](const std::filesystem::path& picture) {
    sharePicture_ = picture;
    shareLater();
  });
}

// The first hook posts the share and later ones only fill in the fields, so a text and a picture
// set before the queue runs leave together.
void BrowserServices::shareLater() {
  if (sharePosted_) return;
  sharePosted_ = true;
  MainLoopQueue::post([this] {
    sharePosted_ = false;
    std::vector<uint8_t> png = sharePicture_ ? readPicture(*sharePicture_) : std::vector<uint8_t>{};
    std::string name = sharePicture_ ? sharePicture_->filename().string() : std::string();
    BrowserPage::share(shareText_, png, name);
    shareText_.clear();
    sharePicture_.reset();
  });
}

void BrowserServices::afterFrame() {
  if (!host_) return;
  const auto& gallery = host_->gallery();
  if (gallery.size() < gallerySeen_) gallerySeen_ = 0;  // the host started afresh
  for (; gallerySeen_ < gallery.size(); ++gallerySeen_) {
    const GalleryEntry& saved = gallery[gallerySeen_];
    std::vector<uint8_t> png = readPicture(saved.file);
    if (!png.empty()) BrowserPage::download(png, saved.file.filename().string(), "image/png");
  }
  const auto& vibrations = host_->vibrations();
  // A shorter list means a new start here too, so counting begins again at 0.
  if (vibrations.size() < vibrationsSeen_) vibrationsSeen_ = 0;
  for (; vibrationsSeen_ < vibrations.size(); ++vibrationsSeen_) BrowserPage::vibrate(browserPattern(vibrations[vibrationsSeen_]));
}

// The texts go unused because the browser words its own prompt.
void BrowserServices::show(const std::string&, const std::string&, const std::string&,
                           std::function<void(bool allowed)> answer) {
  BrowserPage::askMicrophone(std::move(answer));
}

}  // namespace gb
