#pragma once
#include <string>
#include <vector>

#include "helpers/SceneFixture.h"
#include "helpers/ScratchFolder.h"
#include "platform/audio/Wav.h"
#include "platform/device/Application.h"
#include "platform/device/BackKey.h"
#include "platform/device/Language.h"
#include "platform/device/UrlOpener.h"
#include "platform/scene/SceneLoader.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/ResourceStore.h"
#include "platform/ui/Sprite.h"

namespace gb::test {

// A scene of the app shell on the virtual clock, with an in-memory store and a resource folder
// that holds the tap sound and the sound switch's pictures.
class ShellFixture : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    KeyValueStore::setCurrent(KeyValueStore::inMemory());
    Application::reset();
    UrlOpener::clearOpened();
    UrlOpener::setLauncher({});
    Language::setOverride("en");
    std::vector<float> tone(441, 0.5f);
    auto wav = encodeWav(tone, 44100);
    folder.write("sound/click.wav", std::string(wav.begin(), wav.end()));
    for (const char* name : {"sound_on", "sound_off"}) folder.write(std::string("pictures/") + name + ".png", kPixelPng);
    ResourceStore::setOverride(folder.path());
    Sprite::clearCache();
  }
  void TearDown() override {
    SceneFixture::TearDown();
    Sprite::clearCache();  // the stand-in pictures must not outlive this folder
    ResourceStore::setOverride(std::nullopt);
    Language::clearOverride();
    Application::reset();
  }

  // Replaces the fixture's scene with one built from text (the old one goes first, with its statics).
  void load(const std::string& json) {
    loop.reset();
    scene.reset();
    scene = SceneLoader::loadText(json, "shell.json");
    loop = std::make_unique<FrameLoop>(*scene);
  }
  template <class T>
  T& at(const std::string& path) {
    Node* n = scene->find(path);
    if (!n) throw Error("no node " + path);
    T* c = n->getComponent<T>();
    if (!c) throw Error("no component at " + path);
    return *c;
  }
  void back() {
    BackKey::press();
    frames(1);
  }

  ScratchFolder folder;
  static inline const std::string kPixelPng{
      "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06"
      "\x00\x00\x00\x1f\x15\xc4\x89\x00\x00\x00\x0b\x49\x44\x41\x54\x78\x9c\x63\xf8\x0f\x04\x00\x09\xfb\x03\xfd"
      "\xfb\x5e\x6b\x2b\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
      68};
};

// The four panels, four mode buttons and a sound switch picture, driven by a component of type
// `flowType` on the node "/Flow".
inline std::string shellScene(const std::string& flowType) {
  std::string modes;
  for (int i = 0; i < 4; ++i)
    modes += std::string(i ? "," : "") + R"({"name": "Mode)" + std::to_string(i) +
             R"(", "components": [{"type": "Image"}, {"type": "Button"}]})";
  return R"({"name": "shell", "nodes": [
    {"name": "Flow", "components": [{"type": ")" + flowType + R"(",
      "menuCanvasGroup": "/Canvas/Menu", "chooseCanvasGroup": "/Canvas/Choose",
      "gameCanvasGroup": "/Canvas/Game", "shareCanvasGroup": "/Canvas/Share", "shareRect": "/Canvas/Game",
      "btnChooseL": ["/Canvas/Choose/Mode0", "/Canvas/Choose/Mode1", "/Canvas/Choose/Mode2", "/Canvas/Choose/Mode3"],
      "urlMoreGames": "https://example.org/games", "urlPolicy": "",
      "soundImage": "/Canvas/Menu/Sound", "vibroImage": "/Canvas/Menu/Vibration"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Menu", "components": [{"type": "Panel"}],
       "children": [{"name": "Sound", "components": [{"type": "Image"}, {"type": "Button"}]},
                    {"name": "Vibration", "components": [{"type": "Image"}, {"type": "Button"}]}]},
      {"name": "Choose", "active": false, "components": [{"type": "Panel", "alpha": 0}], "children": [)" +
         modes + R"(]},
      {"name": "Game", "active": false, "components": [{"type": "Panel", "alpha": 0}]},
      {"name": "Share", "components": [{"type": "Panel"}]}
    ]}
  ]})";
}

}  // namespace gb::test
