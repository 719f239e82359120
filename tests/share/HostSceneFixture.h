#pragma once
#include <filesystem>
#include <memory>

#include "helpers/SceneFixture.h"
#include "helpers/ScratchFolder.h"
#include "platform/device/DataFolder.h"
#include "platform/java/BridgeAccess.h"
#include "platform/java/DesktopAndroidHost.h"

namespace gb::test {

// A fresh scene whose Java bridge is the desktop Android host over scratch data and pictures
// folders. The scene goes before the host: its unload releases the references services keep.
class HostSceneFixture : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    std::filesystem::create_directories(dataFolder());
    DataFolder::setOverride(dataFolder());
    AndroidHostConfig config;
    config.dataFolder = dataFolder();
    config.picturesFolder = scratch / "Pictures";
    host = std::make_unique<DesktopAndroidHost>(config);
    setJavaBridge(host.get());
  }
  void TearDown() override {
    SceneFixture::TearDown();
    setJavaBridge(nullptr);
    DataFolder::setOverride(std::nullopt);
    host.reset();
  }
  std::filesystem::path dataFolder() const { return scratch / "data"; }

  ScratchFolder scratch;
  std::unique_ptr<DesktopAndroidHost> host;
};

}  // namespace gb::test
