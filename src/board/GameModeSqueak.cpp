// The squeak mode of GameMode: a toggle that loops a squeak whose pitch follows a slider, and
// preset buttons that play ten timed patterns on a second channel.
#include <string>
#include <vector>

#include "board/BoardButtons.h"
#include "platform/device/Log.h"
#include "platform/device/Random.h"
#include "platform/rx/Timers.h"
#include "scan/GameMode.h"
#include "support/VSound.h"

namespace gb {

namespace {

enum class Sweep { None, Pitch, Volume };

// Each burst plays the clip from its start and stops it `length` seconds later; bursts follow
// every `period` seconds, the first at once. A sweep steps the pitch or the volume every
// kSweepPeriod while the one burst sounds, its first step at once.
struct SqueakPattern {
  float volume = 1, pitch = 1;  // set before the first burst
  int bursts = 1;
  double period = 0, length = 0;  // seconds
  Sweep sweep = Sweep::None;
  int sweepSteps = 0;
};

constexpr double kSweepPeriod = 0.1;  // seconds
constexpr float kSweepPitchMin = 1, kSweepPitchMax = 3;
constexpr float kSweepVolumeStep = 0.033f;

constexpr SqueakPattern kPatterns[] = {
    {.volume = 0.5f, .length = 1},
    {.pitch = 2.75f, .length = 1},
    {.bursts = 4, .period = 0.3, .length = 0.2},
    {.bursts = 2, .period = 0.6, .length = 0.4},
    {.length = 0.2},
    {.length = 1, .sweep = Sweep::Pitch, .sweepSteps = 10},
    {.length = 3, .sweep = Sweep::Volume, .sweepSteps = 30},
    {.length = 0.4},
    {.bursts = 2, .period = 0.3, .length = 0.2},
    {.pitch = 3, .length = 1},
};

Image& toggleImage(Button& toggle) {
  Image* image = toggle.node().getComponent<Image>();
  if (!image) throw Error("GameMode: the squeak toggle " + toggle.node().path() + " has no Image");
  return *image;
}

}  // namespace

void GameMode::buildSqueak() {
  // A scene without some of the mode's pieces still runs the rest: said once, here.
  std::vector<std::string> missing;
  if (!squeakSound) missing.push_back("squeakSound");
  if (!squeak2Sound) missing.push_back("squeak2Sound");
  if (!squeakBtn) missing.push_back("squeakBtn");
  if (!squeakSlider) missing.push_back("squeakSlider");
  if (!missing.empty()) {
    std::string names;
    for (auto& m : missing) names += (names.empty() ? "" : ", ") + m;
    Log::error("GameMode: the squeak mode has no " + names);
  }
  if (squeakBtn && squeakBtnSprites.size() < 2)
    Log::error("GameMode: squeakBtnSprites has " + std::to_string(squeakBtnSprites.size()) +
               " pictures; the toggle shows only those it has");

  const auto& icons = squeakGroupContent.spriteL;
  std::string problem =
      prefabProblem(btnSqueakPrefPrefab, {.icon = true, .text = true}, "btnSqueakPrefPrefab");
  if (!icons.empty() && !squeakTrans) {
    Log::error("GameMode: squeakTrans is missing; the " + std::to_string(icons.size()) +
               " presets are left out");
  } else if (!icons.empty() && !problem.empty()) {
    Log::error("GameMode: " + problem + "; the presets are left out");
  } else if (!icons.empty()) {
    std::vector<std::string> captions = groupCaptions(squeakGroupContent);
    if (captions.size() < icons.size())
      Log::error("GameMode: " + std::to_string(icons.size()) + " squeak presets but " +
                 std::to_string(captions.size()) +
                 " captions; the presets without one keep the template's text");
    for (size_t k = 0; k < icons.size(); ++k) {
      Button& button = spawnBoardButton(btnSqueakPrefPrefab, *squeakTrans);
      iconOf(button).setSprite(icons[k]);
      if (k < captions.size()) captionOf(button).setText(captions[k]);
      bindToLifetime(button.onClick().subscribe([this, k](Unit) { btnSqueakPreset(int(k)); }));
    }
  }

  bindToLifetime(isSqueak.subscribe([this](bool on) {
    if (squeakSound) on ? squeakSound->play() : squeakSound->stop();
    size_t picture = on ? 1 : 0;
    // The app's end switches the toggle off too, after its picture has gone: nothing to show then.
    if (squeakBtn && !squeakBtn->removed() && picture < squeakBtnSprites.size())
      toggleImage(*squeakBtn).setSprite(squeakBtnSprites[picture]);
  }));
  bindToLifetime(squeakValue.subscribe([this](float pitch) {
    if (squeakSound) squeakSound->setPitch(pitch);
  }));
}

void GameMode::prepareSqueakVisit() {
  if (squeakBtn && !squeakBtnSprites.empty()) toggleImage(*squeakBtn).setSprite(squeakBtnSprites[0]);
  if (squeakSlider) squeakSlider->setValue(1);  // its change notification brings squeakValue along
}

void GameMode::btnSqueak() {
  if (squeak2Sound) squeak2Sound->stop();  // a running pattern's later bursts still sound
  isSqueak.set(!isSqueak.value());
}

void GameMode::SqueakSliderChange() { squeakValue.set(squeakSlider->value); }

void GameMode::btnSqueakPreset(int k) {
  VSound::StopAllSounds();
  isSqueak.set(false);
  disSqueak.clear();
  SqueakPlay(k);
}

void GameMode::SqueakPlay(int num) {
  AudioSource& channel = *squeak2Sound;
  channel.setPitch(1);
  channel.setVolume(1);
  channel.stop();
  if (num < 0 || size_t(num) >= std::size(kPatterns)) return;

  const SqueakPattern p = kPatterns[num];
  channel.setVolume(p.volume);
  channel.setPitch(p.pitch);
  disSqueak.add(Timers::tickSeries(p.period, p.bursts, [this, p] {
    squeak2Sound->play();
    if (p.sweep == Sweep::Pitch)
      disSqueak.add(Timers::tickSeries(kSweepPeriod, p.sweepSteps, [this] {
        squeak2Sound->setPitch(Random::rangeFloat(kSweepPitchMin, kSweepPitchMax));
      }));
    else if (p.sweep == Sweep::Volume)
      disSqueak.add(Timers::tickSeries(kSweepPeriod, p.sweepSteps, [this] {
        squeak2Sound->setVolume(squeak2Sound->volume() - kSweepVolumeStep);
      }));
    squeakStopAfter(p.length);
  }));
}

void GameMode::squeakStopAfter(double s) {
  disSqueak.add(Timers::after(s, [this] { squeak2Sound->stop(); }));
}

}  // namespace gb
