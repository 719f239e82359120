#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Game.h"
#include "board/GroupContent.h"
#include "platform/audio/AudioSource.h"
#include "platform/rx/ObservableValue.h"
#include "platform/scene/Reflect.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Polyline.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "scan/LoadIndicator.h"
#include "scan/MicrophoneInput.h"
#include "scan/PathLine.h"

namespace gb {

// The game panel's mode: the voice scan (modes 0 person and 1 animal), the sound board (2) and
// the squeak mode (3). Each enabling is a visit: it shows the chosen mode's views, wires the
// record, restart and play buttons and draws the visit's result sound and phrase; disabling
// stops the meter, every timer and sound of the visit and clears the curve.
//
// A scan: hold the record button; every 0.05 s of scaled time a tick adds 0.05f to `timer`, keeps
// the loudest reading in `max` and redraws the 40-point zig-zag. A release with `timer` > 0.5
// (ten ticks) and `max` > 1 shows the analysing indicator for 2 s and then the result; any
// other release shows the "record_failed" toast and the user may press again.
class GameMode : public Component {
  GB_COMPONENT(GameMode)
 public:
  static constexpr int kPointCount = 40;       // points of the curve
  static constexpr double kTickPeriod = 0.05;  // seconds between sampling ticks
  static constexpr float kMinSeconds = 0.5f;    // a recording must last longer
  static constexpr float kMinLoudness = 1;      // and be louder at some tick
  static constexpr float kPointSpacing = 12;    // units between neighbouring curve points
  static constexpr double kAnalysingSeconds = 2;

  void btnDown();  // pointer-down on the record button
  void btnUp();    // pointer-up on the record button: judges the recording
  // True when the microphone may be used; otherwise asks for it and returns false at once.
  bool RequestPermissionMicro();

  // Sound board and squeak mode, in src/board/.
  void buildBoard();          // once, at the first start
  void prepareSqueakVisit();  // every enabling: toggle picture off, slider to 1
  // For the component's life, each click of btn2 stops the sound player and plays clip ii of
  // group jj from its start (no tap sound).
  void BtnClickAndLock(Button& btn2, int jj, int ii);
  void btnGroup(int ii);      // shows container ii alone; its group button stops taking clicks
  void btnSqueak();           // the toggle: silences the pattern channel and flips isSqueak
  void SqueakSliderChange();  // squeakValue takes the slider's value
  void SqueakPlay(int num);   // pattern num (0..9) on squeak2Sound; any other number stays silent

  Ref<Game> game;
  Ref<MicrophoneInput> microphone;
  Ref<Image> recordBtnImage;
  Ref<Button> restartBtn;
  Ref<Button> playBtn;
  Ref<Node> recordObj;  // the recording view
  Ref<Polyline> lineRend;
  PathLine pathLine;
  Ref<Node> pointTrans;  // head marker; its local position is the newest curve point
  std::vector<Ref<Node>> humanAnimalObjM;  // [0] person picture, [1] animal picture
  Ref<LoadIndicator> indicatorScreen;
  Ref<Node> resultObj;
  std::vector<std::shared_ptr<AudioClip>> animalAudioClipL;  // the person scan's result sounds
  Ref<Text> animalText;  // the animal scan's phrase; its parent is the phrase view
  Ref<Node> soundModeObj;
  std::vector<GroupContent> groupContentL;
  std::vector<Ref<Node>> groupTransL;
  TemplateRef btnIconPrefab;
  TemplateRef btnPhrasePrefab;
  std::vector<Ref<Button>> groupBtnL;
  std::string ruPhrase;  // animal verdicts, "|"-separated
  std::string enPhrase;
  std::vector<std::string> phraseL;  // this visit's verdicts in the device language
  SubscriptionBag dis;        // this visit's buttons and the result timer
  SubscriptionBag disBtn;     // the sampling ticks of the current press
  SubscriptionBag disSqueak;  // the running squeak pattern's timers
  float timer = 0;  // seconds recorded by the current press, in steps of 0.05
  float max = 0;    // loudest reading at the current press's ticks
  Ref<Node> squeakModeObj;
  Ref<Node> squeakTrans;
  TemplateRef btnSqueakPrefPrefab;
  Ref<AudioSource> squeakSound;
  Ref<AudioSource> squeak2Sound;
  Ref<Button> squeakBtn;
  std::vector<SpritePtr> squeakBtnSprites;  // [0] off, [1] on
  Ref<Slider> squeakSlider;
  GroupContent squeakGroupContent;
  BoolValue isSqueak;
  FloatValue squeakValue{1};
  std::vector<SpritePtr> spr;  // record button: [0] released, [1] held

 protected:
  void onEnable() override;
  void onStart() override;  // builds the board and the squeak presets
  void onDisable() override;

 private:
  void samplingTick();
  void showHeadWithCurve();  // the head marker is drawn only with a curve behind it
  void showResult();
  void buildSqueak();              // presets and the toggle's reactions, once
  void btnSqueakPreset(int k);     // preset k: everything quiet, then pattern k
  void squeakStopAfter(double s);  // a one-shot stop of the pattern channel, in disSqueak

  int32_t randSoundIndex = 0;    // this visit's entry of animalAudioClipL
  int pointCount = kPointCount;  // per press
  int counter = 0;               // per press: zig-zag alternation
};

}  // namespace gb
