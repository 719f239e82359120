/*
 * Gives the Java host tests a common start: a fresh DesktopAndroidHost whose data and pictures lie
 * in a scratch folder and whose clipboard and image viewer hooks append to vectors. A test makes
 * its calls on the host and then reads those vectors.
 */
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "helpers/ScratchFolder.h"
#include "platform/device/Log.h"
#include "platform/java/DesktopAndroidHost.h"

namespace gb::test {

// A 3 x 2 RGBA PNG.
inline const std::vector<uint8_t> kSmallPng = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
    0x52, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x9d,
    0x74, 0x66, 0x1a, 0x00, 0x00, 0x00, 0x11, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8,
    0xcf, 0xc0, 0xf0, 0x1f, 0x86, 0x19, 0x90, 0x39, 0x00, 0x9b, 0x7e, 0x0b, 0xf5, 0x72, 0xb0,
    0xb9, 0x3c, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// A desktop host over scratch data and pictures folders, with the share hooks recorded.
class HostFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The log is shared by the whole process, so it is emptied for Log::contains to find only this
    // test's messages.
    Log::clear();
    Log::setEcho(false);
    AndroidHostConfig config;
    config.dataFolder = scratch / "data";
    config.picturesFolder = scratch / "Pictures";
    config.clipboard = [this](const std::string& text) { clipboard.push_back(text); };
    config.imageViewer = [this](const std::filesystem::path& p) { viewed.push_back(p); };
    std::filesystem::create_directories(config.dataFolder);
    host = std::make_unique<DesktopAndroidHost>(config);
  }
  void TearDown() override {
    host.reset();
    Log::setEcho(true);
  }

  // The activity, as the app reads it from the player class.
  LocalRef activity() {
    // The class handle is released on return, so the caller holds just the activity.
    LocalRef player = host->findClass("org.glimmerbox.GlimmerPlayer");
    return host->getStaticObject(player.get(), "currentActivity", "android.app.Activity");
  }

  ScratchFolder scratch;
  std::vector<std::string> clipboard;
  std::vector<std::filesystem::path> viewed;
  // Declared last and so destroyed first, because the host's hooks write into the vectors above
  // through this fixture.
  std::unique_ptr<DesktopAndroidHost> host;
};

}  // namespace gb::test
