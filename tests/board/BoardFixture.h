/*
 * Builds a small game scene from text and drives it frame by frame for tests of the sound board
 * and the squeak mode. SetUp writes tones and pictures to a scratch folder and makes it the
 * resource folder; load() puts a BoardConfig into the scene text and starts the loop; enter() and
 * leave() change screens, and tap() presses what the layout placed. A test calls load() before the
 * rest, because the mode, the nodes and their positions belong to the loaded scene. Each frame
 * also advances the audio by one step, so clip times follow the virtual clock.
 */
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "helpers/SceneFixture.h"
#include "helpers/ScratchFolder.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/Wav.h"
#include "platform/backend/headless/OfflineAudio.h"
#include "platform/device/Language.h"
#include "platform/device/Random.h"
#include "platform/scene/SceneLoader.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/ResourceStore.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "scan/GameMode.h"
#include "support/VSound.h"

namespace gb::test {

// The board's and the squeak mode's configuration, as scene JSON; tests break parts of it.
struct BoardConfig {
  // Clips pair with pictures or captions by position, and captions are split at "|". The groups
  // hold 3, 1, 2 and 3 clips, so a mix-up between groups shows in the counts.
  std::string groups =  // groupContentL: three icon groups and the phrase group
      R"({"clipL": ["sound/b0", "sound/b1", "sound/b2"], "spriteL": ["pictures/a", "pictures/b", "pictures/c"]},
         {"clipL": ["sound/b3"], "spriteL": ["pictures/c"]},
         {"clipL": ["sound/b4", "sound/b5"], "spriteL": ["pictures/b", "pictures/a"]},
         {"clipL": ["sound/p0", "sound/p1", "sound/p2"], "enPhrase": "Hi|Bye|Yes", "ruPhrase": "Привет|Пока|Да"})";
  // The children of the phrase container G3, whose first child holds the phrase buttons. An empty
  // string gives a container without a child.
  std::string phraseChildren = R"({"name": "List", "components": [{"type": "VerticalLayoutGroup"}]})";
  // Ten pictures, to match the ten captions in each language below.
  std::string presetSprites = repeat("\"pictures/a\"", 10);
  std::string presetEn = "P0|P1|P2|P3|P4|P5|P6|P7|P8|P9";
  std::string presetRu = "П0|П1|П2|П3|П4|П5|П6|П7|П8|П9";
  std::string toggleSprites = R"("pictures/off", "pictures/on")";

  // Puts the separator before each item but the first, so the result fits between JSON brackets:
  // three times x gives "x, x, x", and n = 0 gives an empty string.
  static std::string repeat(const std::string& item, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? ", " : "") + item;
    return s;
  }
};

// The screen flow with a game panel holding GameMode's scan views, the sound board and the
// squeak mode, on the virtual clock with the offline audio output advanced every frame and the
// layout run every frame, so that taps land where the buttons are drawn.
class BoardFixture : public SceneFixture {
 protected:
  // Well over the half-second waits of the tests, so a clip that has gone silent was stopped and
  // did not just run out.
  static constexpr double kBoardClipSeconds = 2;
  // At pitch 3 the five seconds are over in about 1.67 s.
  static constexpr double kPatternClipSeconds = 5;  // longer than any pattern, even at pitch 3
  static constexpr double kLoopClipSeconds = 3;
  static constexpr const char* kBoard = "/Canvas/Game/Board";
  static constexpr const char* kSqueak = "/Canvas/Game/Squeak";

  void SetUp() override {
    SceneFixture::SetUp();
    KeyValueStore::setCurrent(KeyValueStore::inMemory());
    Language::setOverride("en");
    // A fixed seed makes random choices the same in every run.
    Random::seed(11);
    // The tap sound lasts about three frames, so a test can soon tell a new tap sound from an old
    // one.
    writeClip("sound/click", 0.05);
    for (const char* name : {"b0", "b1", "b2", "b3", "b4", "b5", "p0", "p1", "p2"})
      writeClip(std::string("sound/") + name, kBoardClipSeconds);
    writeClip("sound/squeak", kPatternClipSeconds);
    writeClip("sound/squeak_loop", kLoopClipSeconds);
    for (const char* p : {"a", "b", "c", "off", "on"})
      folder.write(std::string("pictures/") + p + ".png", kPixelPng);
    ResourceStore::setOverride(folder.path());
    // The offline output pulls from the shared mixer and moves only when advance() is called, so
    // no sound progresses between frames.
    audio = std::make_unique<OfflineAudio>(Mixer::shared());
  }
  void TearDown() override {
    // The loop refers to the scene, and its hook uses the audio output, so the loop goes first and
    // the output after both.
    loop.reset();
    scene.reset();
    audio.reset();
    SceneFixture::TearDown();
    EventSystem::reset();
    // The override points into this test's scratch folder and must not stay set for the next test.
    ResourceStore::setOverride(std::nullopt);
    Language::clearOverride();
  }

  void load(const BoardConfig& config = {}) {
    // The old scene goes before the new one is read: a scene going away resets the statics, which
    // would otherwise wipe what the new scene has set.
    loop.reset();
    scene.reset();
    // Cleared after the old scene has gone and before the new one loads, so errorLines() reports
    // on this load alone.
    Log::clear();
    scene = SceneLoader::loadText(sceneText(config), "board.json");
    loop = std::make_unique<FrameLoop>(*scene);
    // Audio moves by the same step as the frame: after 30 frames of 1/60 s a clip at normal pitch
    // stands near 0.5 s.
    loop->timeHooks.push_back([this] { audio->advance(kStep); });
    // Positions are worked out only when a frame is drawn. After a change that shows or builds
    // buttons, run a frame before tapping them.
    loop->onDraw = [this] { UiSystem::layout(*scene); };
    mode = scene->find("/Canvas/Game/Mode")->getComponent<GameMode>();
    // The first frame does the start-up work and the first layout, so a test can act as soon as
    // load() returns.
    frames(1);
  }

  // Shows the game panel in the given mode, as the choose panel's button does; the first visit
  // builds the board.
  void enter(int chosen) {
    // Calls the flow directly, since the choose panel of this scene has no buttons. The wait
    // outlasts the fade between the screens.
    mode->game->btnChoose(chosen);
    seconds(0.5);
  }
  void leave() {
    mode->game->btnBack();
    seconds(0.5);
  }

  // Throws with the path, so a wrong name fails the test with a clear message instead of a null
  // pointer.
  Node& node(const std::string& path) const {
    Node* n = scene->find(path);
    if (!n) throw Error("no node " + path);
    return *n;
  }
  // True only while the node and its parents are active: with the game panel hidden, everything on
  // it counts as not shown.
  bool shown(const std::string& path) const { return node(path).activeInHierarchy(); }
  Button& button(const std::string& path) const {
    Button* b = node(path).getComponent<Button>();
    if (!b) throw Error("no button at " + path);
    return *b;
  }
  // A press and a release at the element's centre, through hit testing.
  void tap(Node& n) {
    // The point comes from the last layout. The press goes to whatever is hit there, so an element
    // that is covered or takes no clicks is tested as a player would meet it. No frame passes
    // between press and release.
    Vec2 p = UiRect::pivotOnScreen(n);
    EventSystem::pointerDown(p);
    EventSystem::pointerUp(p);
  }
  void tap(const std::string& path) { tap(node(path)); }

  // The sound player's channel of a clip, or nullptr before its first play.
  AudioSource* sound(const std::string& clipName) const {
    // The key is the bare clip name, "b0" for "sound/b0". An entry may exist without a channel,
    // which also gives nullptr.
    auto it = VSound::clipsName().find(clipName);
    return it != VSound::clipsName().end() && it->second ? it->second->source.get() : nullptr;
  }
  // A clip that was never played has no channel and counts as not playing.
  bool soundPlaying(const std::string& clipName) const {
    AudioSource* s = sound(clipName);
    return s && s->isPlaying();
  }
  AudioSource& toggleSound() const {
    return *node(std::string(kSqueak) + "/ToggleSound").getComponent<AudioSource>();
  }
  AudioSource& patternSound() const {
    return *node(std::string(kSqueak) + "/PatternSound").getComponent<AudioSource>();
  }
  // Gives the resource name, such as "pictures/on", or "none" when the image has no sprite.
  std::string toggleSprite() const {
    auto& sprite = node(std::string(kSqueak) + "/Toggle").getComponent<Image>()->sprite;
    return sprite ? sprite->name() : "none";
  }
  // The scene text leaves Presets empty and the mode fills it, so k counts the built buttons from
  // 0, in the order of the captions.
  Node& preset(int k) const { return *node(std::string(kSqueak) + "/Presets").child(size_t(k)); }

  std::vector<std::string> errorLines() const {
    std::vector<std::string> out;
    // Any line that names GameMode counts, whatever its level, so a test that expects no lines
    // also rules out harmless messages from it.
    for (auto& l : Log::lines())
      if (l.find("GameMode") != std::string::npos) out.push_back(l);
    return out;
  }

  ScratchFolder folder;
  std::unique_ptr<OfflineAudio> audio;
  // Owned by the scene and set again by each load(); a copy kept from before a load() dangles.
  GameMode* mode = nullptr;

 private:
  // The path has no extension, as in the scene text. A clip of 2 s becomes 88200 samples of one
  // constant level.
  void writeClip(const std::string& path, double seconds) {
    std::vector<float> tone(size_t(seconds * 44100), 0.25f);
    auto wav = encodeWav(tone, 44100);
    folder.write(path + ".wav", std::string(wav.begin(), wav.end()));
  }

  // The configuration goes into the text as it is, so each part must be valid JSON for its place:
  // list items without the brackets around them. The node names are also spelled out in the text,
  // so a change of kBoard or kSqueak needs the same change there.
  static std::string sceneText(const BoardConfig& c) {
    const std::string B = kBoard, S = kSqueak;
    // In the templates the pictures and captions have raycastTarget off; otherwise a tap at the
    // centre would hit them and not the button below. Choose and Game start inactive with alpha 0,
    // so the scene begins at the menu.
    return R"({"name": "board",
     "templates": {
       "Icon": {"name": "Icon", "rect": {"size": [100, 100]}, "components": [{"type": "Image"}, {"type": "Button"}],
                "children": [{"name": "frame", "children": [{"name": "icon", "components": [{"type": "Image", "raycastTarget": false}]}]}]},
       "Phrase": {"name": "Phrase", "rect": {"size": [300, 60]}, "components": [{"type": "Image"}, {"type": "Button"}],
                  "children": [{"name": "Caption", "components": [{"type": "Text", "raycastTarget": false}]}]},
       "Preset": {"name": "Preset", "rect": {"size": [80, 80]}, "components": [{"type": "Image"}, {"type": "Button"}],
                  "children": [{"name": "icon", "components": [{"type": "Image", "raycastTarget": false}]},
                               {"name": "Caption", "components": [{"type": "Text", "raycastTarget": false}]}]}
     },
     "nodes": [
      {"name": "Flow", "components": [{"type": "Game", "menuCanvasGroup": "/Canvas/Menu",
        "chooseCanvasGroup": "/Canvas/Choose", "gameCanvasGroup": "/Canvas/Game",
        "shareCanvasGroup": "/Canvas/Share", "shareRect": "/Canvas/Game"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Menu", "components": [{"type": "Panel"}]},
        {"name": "Choose", "active": false, "components": [{"type": "Panel", "alpha": 0}]},
        {"name": "Game", "active": false, "components": [{"type": "Panel", "alpha": 0}], "children": [
          {"name": "Meter", "components": [{"type": "MicrophoneInput"}]},
          {"name": "Person"}, {"name": "Animal"},
          {"name": "Record", "children": [
            {"name": "Button", "components": [{"type": "Image"}]},
            {"name": "Curve", "components": [{"type": "Polyline"}], "children": [{"name": "Head"}]},
            {"name": "Indicator", "active": false, "components": [{"type": "LoadIndicator",
              "indicatorTrans": "/Canvas/Game/Record/Indicator", "circleL": []}]}]},
          {"name": "Result", "active": false, "children": [
            {"name": "Play", "components": [{"type": "Button"}]},
            {"name": "Phrase", "children": [{"name": "Text", "components": [{"type": "Text"}]}]}]},
          {"name": "Restart", "components": [{"type": "Button"}]},
          {"name": "Board", "active": false, "children": [
            {"name": "Tabs", "rect": {"pos": [0, 600], "size": [800, 100]},
             "components": [{"type": "HorizontalLayoutGroup", "spacing": 10}], "children": [
              {"name": "T0", "components": [{"type": "Image"}, {"type": "Button"}]},
              {"name": "T1", "components": [{"type": "Image"}, {"type": "Button"}]},
              {"name": "T2", "components": [{"type": "Image"}, {"type": "Button"}]},
              {"name": "T3", "components": [{"type": "Image"}, {"type": "Button"}]}]},
            {"name": "G0", "rect": {"size": [800, 300]}, "components": [{"type": "GridLayoutGroup", "spacing": [10, 10]}]},
            {"name": "G1", "rect": {"size": [800, 300]}, "components": [{"type": "GridLayoutGroup", "spacing": [10, 10]}]},
            {"name": "G2", "rect": {"size": [800, 300]}, "components": [{"type": "GridLayoutGroup", "spacing": [10, 10]}]},
            {"name": "G3", "rect": {"size": [800, 300]}, "children": [)" +
           c.phraseChildren + R"(]}]},
          {"name": "Squeak", "active": false, "children": [
            {"name": "ToggleSound", "components": [{"type": "AudioSource", "clip": "sound/squeak_loop", "loop": true, "playOnAwake": false}]},
            {"name": "PatternSound", "components": [{"type": "AudioSource", "clip": "sound/squeak", "playOnAwake": false}]},
            {"name": "Toggle", "rect": {"pos": [0, 600], "size": [200, 200]}, "components": [{"type": "Image"},
              {"type": "Button", "onClick": [{"target": "/Canvas/Game/Mode", "handler": "GameMode.btnSqueak"}]}]},
            {"name": "Pitch", "rect": {"pos": [0, 300], "size": [600, 50]}, "components": [{"type": "Slider",
              "minValue": 0.5, "maxValue": 2.5, "value": 1,
              "onValueChanged": [{"target": "/Canvas/Game/Mode", "handler": "GameMode.SqueakSliderChange"}]}]},
            {"name": "Presets", "rect": {"size": [1000, 400]}, "components": [{"type": "GridLayoutGroup",
              "cellSize": [80, 80], "spacing": [10, 10]}]}]},
          {"name": "Mode", "components": [{"type": "GameMode", "game": "/Flow",
            "microphone": "/Canvas/Game/Meter", "recordBtnImage": "/Canvas/Game/Record/Button",
            "restartBtn": "/Canvas/Game/Restart", "playBtn": "/Canvas/Game/Result/Play",
            "recordObj": "/Canvas/Game/Record", "lineRend": "/Canvas/Game/Record/Curve",
            "pointTrans": "/Canvas/Game/Record/Curve/Head",
            "humanAnimalObjM": ["/Canvas/Game/Person", "/Canvas/Game/Animal"],
            "indicatorScreen": "/Canvas/Game/Record/Indicator", "resultObj": "/Canvas/Game/Result",
            "animalAudioClipL": ["sound/b0"], "animalText": "/Canvas/Game/Result/Phrase/Text",
            "soundModeObj": ")" +
           B + R"(",
            "groupContentL": [)" +
           c.groups + R"(],
            "groupTransL": [")" +
           B + R"(/G0", ")" + B + R"(/G1", ")" + B + R"(/G2", ")" + B + R"(/G3"],
            "btnIconPrefab": "Icon", "btnPhrasePrefab": "Phrase",
            "groupBtnL": [")" +
           B + R"(/Tabs/T0", ")" + B + R"(/Tabs/T1", ")" + B + R"(/Tabs/T2", ")" + B + R"(/Tabs/T3"],
            "ruPhrase": "Кот", "enPhrase": "Cat",
            "squeakModeObj": ")" +
           S + R"(", "squeakTrans": ")" + S + R"(/Presets",
            "btnSqueakPrefPrefab": "Preset",
            "squeakSound": ")" +
           S + R"(/ToggleSound", "squeak2Sound": ")" + S + R"(/PatternSound",
            "squeakBtn": ")" +
           S + R"(/Toggle", "squeakBtnSprites": [)" + c.toggleSprites + R"(],
            "squeakSlider": ")" +
           S + R"(/Pitch",
            "squeakGroupContent": {"spriteL": [)" +
           c.presetSprites + R"(], "enPhrase": ")" + c.presetEn + R"(", "ruPhrase": ")" + c.presetRu + R"("},
            "isSqueak": false, "squeakValue": 1,
            "spr": ["pictures/a", "pictures/b"]}]}
        ]},
        {"name": "Share", "components": [{"type": "Panel"}]}
      ]}
    ]})";
  }

  // The length is given because the data contains zero bytes, and without it the string would end
  // at the first one.
  static inline const std::string kPixelPng{
      "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08"
      "\x06"
      "\x00\x00\x00\x1f\x15\xc4\x89\x00\x00\x00\x0b\x49\x44\x41\x54\x78\x9c\x63\xf8\x0f\x04\x00\x09\xfb\x03"
      "\xfd"
      "\xfb\x5e\x6b\x2b\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
      68};
};

}  // namespace gb::test
