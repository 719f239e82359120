#pragma once
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "ads/AdmobController.h"
#include "ads/Rubbish.h"
#include "ads/VAdsPopup.h"
#include "app/ShellFixture.h"
#include "platform/adnet/AdNetwork.h"
#include "platform/adnet/SdkClock.h"
#include "platform/adnet/VideoAdNetwork.h"
#include "platform/device/Clock.h"
#include "uifx/VToast.h"

namespace gb::test {

// The ads scene (controller, popup, two lockable items) with both ad networks on the app's real
// time, advanced once a frame as the program does. Loads take 1 s, videos 5 s.
class AdsFixture : public ShellFixture {
 protected:
  static constexpr const char* kTestDevice = "0123456789ABCDEF0123456789ABCDEF";
  static constexpr double kLoad = 1.0;

  void TearDown() override {
    ShellFixture::TearDown();  // the scene goes before the networks
    second.reset();
    primary.reset();
  }

  // Starts the networks (unless running) and loads the scene, whose controller starts next frame.
  void start(AdFill primaryFill = AdFill::Always, AdFill secondFill = AdFill::Always) {
    if (!primary) primary.emplace(AdSimulation{&clock, SdkTiming::Virtual, primaryFill, kLoad, 5.0});
    if (!second) second.emplace(AdSimulation{&clock, SdkTiming::Virtual, secondFill, kLoad, 5.0});
    load(sceneJson());
  }
  // A fresh run on the same store and networks: the old scene and its statics go first.
  void restart() { load(sceneJson()); }
  void load(const std::string& json) {
    ShellFixture::load(json);
    loop->timeHooks.push_back([this] {
      clock.set(Time::realTime());
      if (primary) primary->advanceTo(Time::realTime());
      if (second) second->advanceTo(Time::realTime());
    });
  }

  static std::string sceneJson() {
    auto item = [](const std::string& name, const std::string& key) {
      return R"({"name": ")" + name + R"(", "components": [{"type": "Image"}, {"type": "Button"},
          {"type": "Rubbish", "prefsName": ")" + key + R"("}],
        "children": [{"name": "icon", "components": [{"type": "Image"}]},
                     {"name": "lock", "components": [{"type": "Image"}]}]})";
    };
    return R"({"name": "ads", "nodes": [
      {"name": "Ads", "components": [{"type": "AdmobController", "bannerId": "banner-unit",
        "interId": "inter-unit", "rewardId": "reward-unit", "timeoutAds": 20, "testDevice": ")" +
           std::string(kTestDevice) + R"("}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Items", "children": [)" +
           item("ItemA", "item_a") + "," + item("ItemB", "item_b") + R"(]},
        {"name": "Popup", "active": false, "components": [{"type": "VAdsPopup", "messageText": "/Canvas/Popup/Message"}],
         "children": [
          {"name": "Message", "components": [{"type": "Text", "text": "earlier text"}]},
          {"name": "Yes", "components": [{"type": "Image"},
            {"type": "Button", "onClick": [{"target": "/Canvas/Popup", "handler": "VAdsPopup.BtnYes"}]}]},
          {"name": "No", "components": [{"type": "Image"},
            {"type": "Button", "onClick": [{"target": "/Canvas/Popup", "handler": "VAdsPopup.BtnNo"}]}]}
        ]}
      ]}
    ]})";
  }

  AdmobController& controller() { return at<AdmobController>("/Ads"); }
  VAdsPopup& popup() { return at<VAdsPopup>("/Canvas/Popup"); }
  Rubbish& item(const std::string& name) { return at<Rubbish>("/Canvas/Items/" + name); }
  Node& lock(const std::string& name) { return *scene->find("/Canvas/Items/" + name + "/lock"); }
  bool popupOpen() { return popup().node().activeSelf(); }
  void press(const std::string& path) { at<Button>(path).click(); }

  // What the SDKs have on screen over the app, besides banners.
  std::optional<AdOverlayKind> fullScreen() {
    if (auto o = second->overlay()) return o->kind;
    for (auto& o : primary->overlays())
      if (o.kind != AdOverlayKind::Banner) return o.kind;
    return std::nullopt;
  }
  int loadsOf(AdFormat format) {
    int n = 0;
    for (auto& l : primary->loads()) n += l.format == format;
    return n;
  }
  std::optional<std::string> toast() {
    Node* root = VToast::staticObj.get();
    if (!root) return std::nullopt;
    return root->child(0)->child(1)->getComponent<Text>()->text;
  }
  // Runs fn on a thread of its own, as an SDK's notification arrives, and waits for it.
  static void onOtherThread(const std::function<void()>& fn) { std::thread(fn).join(); }

  ManualSdkClock clock;  // first: the networks wait on it
  std::optional<AdNetwork> primary;
  std::optional<VideoAdNetwork> second;
};

}  // namespace gb::test
