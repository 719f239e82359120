/*
 * Builds the smallest scene in which a voice scan can run from menu to result, and gives tests the
 * gestures and queries to drive it. SetUp first replaces the process-wide services (store,
 * language, permission, random seed, resources, microphone), then loads the scene that uses them.
 * Tests go through enter, press or hold, release and leave, which send pointer events or call the
 * flow and let the virtual clock run. TearDown removes the scene before it puts the shared
 * services back.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "helpers/SceneFixture.h"
#include "helpers/ScratchFolder.h"
#include "platform/audio/Microphone.h"
#include "platform/audio/Wav.h"
#include "platform/backend/headless/ScriptedMic.h"
#include "platform/device/Language.h"
#include "platform/device/Permission.h"
#include "platform/device/Random.h"
#include "platform/scene/SceneLoader.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/ResourceStore.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UiRect.h"
#include "scan/GameMode.h"
#include "support/VSound.h"
#include "uifx/VToast.h"

namespace gb::test {

// The screen flow with a game panel that runs a voice scan, on the virtual clock, with a
// scripted microphone, the permission granted and a resource folder of small clips and pictures.
class ScanFixture : public SceneFixture {
 protected:
  // Sets both how many clip files are written and how many the scene lists, so the two cannot
  // drift apart.
  static constexpr int kResultClips = 3;
  // Phrases are separated by a bar. The scene text carries the same constants that the tests split
  // again to get the expected list.
  static constexpr const char* kEnPhrases = "Kitten|Puppy|Duck";
  static constexpr const char* kRuPhrases = "Котёнок|Щенок|Утка";

  void SetUp() override {
    SceneFixture::SetUp();
    KeyValueStore::setCurrent(KeyValueStore::inMemory());
    Language::setOverride("en");
    Permission::setMode(Permission::Mode::Granted);
    // A fixed seed gives each test the same start of the random sequence, whichever tests ran
    // before it.
    Random::seed(7);
    writeClip("sound/click", 0.05);
    // The clips last 0.5, 1.5 and 2.5 s, long enough to be found still playing just after a tap.
    for (int i = 0; i < kResultClips; ++i) writeClip("sound/result_" + std::to_string(i), 0.5 + i);
    // The three pictures share one image; tests tell them apart by sprite name.
    for (const char* p : {"record_up", "record_down", "circle"}) folder.write(std::string("pictures/") + p + ".png", kPixelPng);
    // Must come before the scene is loaded, since the scene names these clips and pictures.
    ResourceStore::setOverride(folder.path());

    auto source = std::make_unique<ScriptedMic>();
    mic = source.get();
    Microphone::shared().setSource(std::move(source));

    // The loop holds a reference to the scene, so it goes first and is built again for the new
    // one. The fixture's old scene is also gone before the next is loaded.
    loop.reset();
    scene.reset();
    scene = SceneLoader::loadText(sceneText(), "scan.json");
    loop = std::make_unique<FrameLoop>(*scene);
    // Hooks belong to the loop, so this is added to the new one. Each frame then brings the
    // microphone exactly one step of sound, which keeps sound and virtual time together.
    loop->timeHooks.push_back([] { Microphone::shared().feed(kStep); });
    mode = scene->find("/Canvas/Game/Mode")->getComponent<GameMode>();
    // One frame runs before any test acts, so the new scene has been through an update.
    frames(1);
  }
  void TearDown() override {
    // The scene goes while the microphone and resources it uses are still in place. The folder
    // itself is a member and outlives this method.
    SceneFixture::TearDown();
    Microphone::shared().setSource(nullptr);
    EventSystem::reset();
    ResourceStore::setOverride(std::nullopt);
    Language::clearOverride();
    Permission::setMode(Permission::Mode::Granted);
  }

  // Shows the game panel in the given mode, as the choose panel's button does.
  void enter(int chosen) {
    mode->game->btnChoose(chosen);
    // Half a second lets the fade finish, so the panel is ready for presses when this returns.
    seconds(0.5);
  }
  void leave() {
    mode->game->btnBack();
    seconds(0.5);
  }
  Node& node(const std::string& path) const {
    Node* n = scene->find(path);
    // A mistyped path fails loudly here instead of passing as a node that is not shown.
    if (!n) throw Error("no node " + path);
    return *n;
  }
  // True only if the node and all its ancestors are active; a panel's alpha plays no part.
  bool shown(const std::string& path) const { return node(path).activeInHierarchy(); }
  Vec2 centreOf(const std::string& path) const { return UiRect::pivotOnScreen(node(path)); }

  void press() { EventSystem::pointerDown(centreOf("/Canvas/Game/Record/Button")); }
  // Lifts the finger where it last was, so it also works once the button has been hidden.
  void release() { EventSystem::pointerUp(EventSystem::pointerPosition()); }
  void tap(const std::string& path) {
    EventSystem::pointerDown(centreOf(path));
    EventSystem::pointerUp(centreOf(path));
  }
  // Holds the record button for exactly `ticks` sampling ticks (three frames each) and lets go.
  void hold(int ticks) {
    press();
    // For example 12 ticks are 36 frames, or 0.6 s, which is past the ten ticks a scan needs.
    frames(3 * ticks);
    release();
  }
  void hearLoud() { mic->hearTone(0.5f, 440, ScriptedMic::Shape::Square); }  // loudness 50

  std::string toastText() const {
    // Without a toast the text is empty, so a test that expects a message fails on the comparison
    // and not on a null pointer.
    if (!VToast::staticObj) return {};
    // Relies on the toast's layout: the text is on the second child of its first child.
    return VToast::staticObj->child(0)->child(1)->getComponent<Text>()->text;
  }
  // The result clip that is playing, or "" when none is.
  std::string playingResult() const {
    // The names here lack the folder: the file sound/result_0 is listed as result_0. The prefix
    // keeps the click sound out, and entries without a sound are skipped.
    for (auto& [name, sound] : VSound::clipsName())
      if (sound && name.starts_with("result_") && sound->source->isPlaying()) return name;
    return {};
  }

  ScratchFolder folder;
  // Borrowed: the shared microphone owns it, so it is of no use after TearDown.
  ScriptedMic* mic = nullptr;
  // Owned by the scene and found by path after loading, so it is invalid once the scene goes.
  GameMode* mode = nullptr;

 private:
  void writeClip(const std::string& path, double seconds) {
    // A constant level is enough, since tests ask whether a clip plays and not how it sounds. A
    // clip of 0.5 s gets 22050 samples.
    std::vector<float> tone(size_t(seconds * 44100), 0.25f);
    auto wav = encodeWav(tone, 44100);
    folder.write(path + ".wav", std::string(wav.begin(), wav.end()));
  }

  static std::string sceneText() {
    std::string clips;
    // The separator goes before each clip but the first, as JSON allows no stray comma.
    for (int i = 0; i < kResultClips; ++i) clips += std::string(i ? ", " : "") + "\"sound/result_" + std::to_string(i) + "\"";
    // Components refer to each other by node path, and tests use the same paths, so renaming a
    // node means changing both. List order matters: humanAnimalObjM has the person at 0 and the
    // animal at 1, matching the value passed to enter, and spr has the released picture before the
    // held one. The raw string is broken only to insert the clips and phrases.
    return R"({"name": "scan", "nodes": [
      {"name": "Flow", "components": [{"type": "Game", "menuCanvasGroup": "/Canvas/Menu",
        "chooseCanvasGroup": "/Canvas/Choose", "gameCanvasGroup": "/Canvas/Game",
        "shareCanvasGroup": "/Canvas/Share", "shareRect": "/Canvas/Game"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Menu", "components": [{"type": "Panel"}]},
        {"name": "Choose", "active": false, "components": [{"type": "Panel", "alpha": 0}]},
        {"name": "Game", "active": false, "components": [{"type": "Panel", "alpha": 0}], "children": [
          {"name": "Meter", "components": [{"type": "MicrophoneInput"}]},
          {"name": "Person", "rect": {"pos": [-300, 500]}, "components": [{"type": "Image"}]},
          {"name": "Animal", "rect": {"pos": [300, 500]}, "components": [{"type": "Image"}]},
          {"name": "Record", "children": [
            {"name": "Button", "rect": {"pos": [0, -600], "size": [200, 200]},
             "components": [{"type": "Image", "sprite": "pictures/record_up"}]},
            {"name": "Curve", "rect": {"pos": [-234, 0], "size": [0, 0]}, "components": [{"type": "Polyline"}],
             "children": [{"name": "Head", "rect": {"size": [0, 0]}}]},
            {"name": "Indicator", "active": false, "components": [{"type": "LoadIndicator",
              "indicatorTrans": "/Canvas/Game/Record/Indicator/Spinner",
              "circleL": ["/Canvas/Game/Record/Indicator/Fill", "/Canvas/Game/Record/Indicator/Drain"]}],
             "children": [{"name": "Spinner"},
               {"name": "Fill", "components": [{"type": "Image", "sprite": "pictures/circle"}]},
               {"name": "Drain", "components": [{"type": "Image", "sprite": "pictures/circle"}]}]}
          ]},
          {"name": "Result", "active": false, "children": [
            {"name": "Play", "rect": {"pos": [0, -300], "size": [200, 200]},
             "components": [{"type": "Image"}, {"type": "Button"}]},
            {"name": "Phrase", "children": [{"name": "Text", "components": [{"type": "Text"}]}]}
          ]},
          {"name": "Restart", "rect": {"pos": [-400, 800], "size": [150, 150]},
           "components": [{"type": "Image"}, {"type": "Button"}]},
          {"name": "Board", "active": false},
          {"name": "Squeak", "active": false, "children": [
            {"name": "Pattern", "components": [{"type": "AudioSource", "playOnAwake": false}]}]},
          {"name": "Mode", "components": [{"type": "GameMode", "game": "/Flow",
            "microphone": "/Canvas/Game/Meter", "recordBtnImage": "/Canvas/Game/Record/Button",
            "restartBtn": "/Canvas/Game/Restart", "playBtn": "/Canvas/Game/Result/Play",
            "recordObj": "/Canvas/Game/Record", "lineRend": "/Canvas/Game/Record/Curve",
            "pointTrans": "/Canvas/Game/Record/Curve/Head",
            "humanAnimalObjM": ["/Canvas/Game/Person", "/Canvas/Game/Animal"],
            "indicatorScreen": "/Canvas/Game/Record/Indicator", "resultObj": "/Canvas/Game/Result",
            "animalAudioClipL": [)" + clips + R"(], "animalText": "/Canvas/Game/Result/Phrase/Text",
            "soundModeObj": "/Canvas/Game/Board", "squeakModeObj": "/Canvas/Game/Squeak",
            "squeak2Sound": "/Canvas/Game/Squeak/Pattern",
            "ruPhrase": ")" + kRuPhrases + R"(", "enPhrase": ")" + kEnPhrases + R"(",
            "spr": ["pictures/record_up", "pictures/record_down"]}]}
        ]},
        {"name": "Share", "components": [{"type": "Panel"}]}
      ]}
    ]})";
  }

  // The length is passed explicitly because the data holds zero bytes, and a string built from the
  // pointer alone would end at the first of them.
  static inline const std::string kPixelPng{
      "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06"
      "\x00\x00\x00\x1f\x15\xc4\x89\x00\x00\x00\x0b\x49\x44\x41\x54\x78\x9c\x63\xf8\x0f\x04\x00\x09\xfb\x03\xfd"
      "\xfb\x5e\x6b\x2b\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
      68};
};

}  // namespace gb::test
