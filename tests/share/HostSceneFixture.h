#pragma once
#include <filesystem>
#include <memory>

#include "helpers/SceneFixture.h"
#include "helpers/ScratchFolder.h"
#include "platform/device/Application.h"
#include "platform/device/BackgroundWork.h"
#include "platform/device/DataFolder.h"
#include "platform/java/BridgeAccess.h"
#include "platform/java/AndroidApi.h"
#include "platform/java/DesktopAndroidHost.h"

namespace gb::test {

// A fresh scene whose Java bridge is the desktop Android host over scratch data and pictures
// folders. The scene goes before the host: its unload releases the references services keep.
// Every Java call the test made must be one that a phone of the host's API level accepts.
class HostSceneFixture : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    // The picture's encoding is back at the first look, and a share sheet is there, as on a phone.
    BackgroundWork::setVirtual(true, 0);
    Application::setShareSheet(true);
    std::filesystem::create_directories(dataFolder());
    DataFolder::setOverride(dataFolder());
    useSdk(AndroidHostConfig{}.sdkInt);
  }
  // A new host that stands for a phone of that API level; call before the first Java call.
  void useSdk(int level) {
    AndroidHostConfig config;
    config.dataFolder = dataFolder();
    config.picturesFolder = scratch / "Pictures";
    config.sdkInt = level;
    if (host) expectCallsThePhoneAccepts();
    sdk_ = level;
    setJavaBridge(nullptr);
    host = std::make_unique<DesktopAndroidHost>(config);
    setJavaBridge(host.get());
  }
  void TearDown() override {
    expectCallsThePhoneAccepts();
    SceneFixture::TearDown();
    setJavaBridge(nullptr);
    DataFolder::setOverride(std::nullopt);
    host.reset();
  }
  std::filesystem::path dataFolder() const { return scratch / "data"; }

  ScratchFolder scratch;
  std::unique_ptr<DesktopAndroidHost> host;

 private:
  void expectCallsThePhoneAccepts() const {
    EXPECT_EQ(test::apiProblems(test::AndroidApi::real(), host->calls(), sdk_, test::declaredPermissions(sdk_)),
              std::vector<std::string>{});
  }

  int sdk_ = 0;
};

}  // namespace gb::test
