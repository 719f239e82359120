#pragma once
#include <optional>
#include <string>

#include "platform/driver/DriverHost.h"
#include "platform/driver/StateDump.h"

namespace gb::test {

// A driver host without devices, ads or screenshots, over a bare scene: what the driver's own
// tests need. Subclasses say how frames run and where the pointer goes.
class QuietDriverHost : public DriverHost {
 public:
  explicit QuietDriverHost(Scene& scene) : scene_(scene) {}

  Scene& scene() override { return scene_; }
  void setLanguage(const std::string&) override {}
  void setMicrophone(const std::string&, const std::string&) override {}
  void setPermission(bool) override {}
  void setAds(const std::string&) override {}
  void adClose() override { throw Error("no ad on screen"); }
  void adFinish() override { throw Error("no ad on screen"); }
  void screenshot(const std::string&) override {}
  Value dump() override { return dumpNodes(scene_); }
  std::optional<std::string> toastText() override { return std::nullopt; }
  std::optional<std::string> property(Node& n, const std::string& p) override { return nodeProperty(n, p); }
  bool isPlaying(const std::string&) override { return false; }

 protected:
  Scene& scene_;
};

}  // namespace gb::test
