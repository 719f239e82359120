/*
 * Runs one visit to the game panel, from onEnable to onDisable, around the voice scan. A press on
 * the record button resets the measurements and starts ticks that read the microphone's loudness
 * and redraw the curve; the release stops them and judges `timer` and `max`. An accepted recording
 * leads through a timed wait to showResult, while a rejected one leaves the button ready.
 * Subscriptions sit in bags by lifetime: `dis` lasts for the visit and `disBtn` for one press, so
 * clearing a bag ends what belongs to it.
 */
#include "scan/GameMode.h"

#include <algorithm>
#include <cstdlib>

#include "app/LanguageController.h"
#include "platform/device/Language.h"
#include "platform/device/Permission.h"
#include "platform/device/Random.h"
#include "platform/rx/Timers.h"
#include "platform/ui/PointerEvents.h"
#include "support/VLab.h"
#include "support/VSound.h"
#include "uifx/VToast.h"

namespace gb {

GB_REGISTER_COMPONENT(GameMode, Component) {
  t.field("game", &GameMode::game);
  t.field("microphone", &GameMode::microphone);
  t.field("recordBtnImage", &GameMode::recordBtnImage);
  t.field("restartBtn", &GameMode::restartBtn);
  t.field("playBtn", &GameMode::playBtn);
  t.field("recordObj", &GameMode::recordObj);
  t.field("lineRend", &GameMode::lineRend);
  t.field("pathLine", &GameMode::pathLine);
  t.field("pointTrans", &GameMode::pointTrans);
  t.field("humanAnimalObjM", &GameMode::humanAnimalObjM);
  t.field("indicatorScreen", &GameMode::indicatorScreen);
  t.field("resultObj", &GameMode::resultObj);
  t.field("animalAudioClipL", &GameMode::animalAudioClipL);
  t.field("animalText", &GameMode::animalText);
  t.field("soundModeObj", &GameMode::soundModeObj);
  t.field("groupContentL", &GameMode::groupContentL);
  t.field("groupTransL", &GameMode::groupTransL);
  t.field("btnIconPrefab", &GameMode::btnIconPrefab);
  t.field("btnPhrasePrefab", &GameMode::btnPhrasePrefab);
  t.field("groupBtnL", &GameMode::groupBtnL);
  t.field("ruPhrase", &GameMode::ruPhrase);
  t.field("enPhrase", &GameMode::enPhrase);
  t.field("phraseL", &GameMode::phraseL);
  t.field("timer", &GameMode::timer);
  t.field("max", &GameMode::max);
  t.field("squeakModeObj", &GameMode::squeakModeObj);
  t.field("squeakTrans", &GameMode::squeakTrans);
  t.field("btnSqueakPrefPrefab", &GameMode::btnSqueakPrefPrefab);
  t.field("squeakSound", &GameMode::squeakSound);
  t.field("squeak2Sound", &GameMode::squeak2Sound);
  t.field("squeakBtn", &GameMode::squeakBtn);
  t.field("squeakBtnSprites", &GameMode::squeakBtnSprites);
  t.field("squeakSlider", &GameMode::squeakSlider);
  t.field("squeakGroupContent", &GameMode::squeakGroupContent);
  t.field("isSqueak", &GameMode::isSqueak);
  t.field("squeakValue", &GameMode::squeakValue);
  t.field("spr", &GameMode::spr);
  t.handler("btnDown", &GameMode::btnDown);
  t.handler("btnUp", &GameMode::btnUp);
  t.handler("btnGroup", &GameMode::btnGroup);
  t.handler("btnSqueak", &GameMode::btnSqueak);
  t.handler("SqueakSliderChange", &GameMode::SqueakSliderChange);
  t.handler("SqueakPlay", &GameMode::SqueakPlay);
}

namespace {
template <class T>
const T& entry(const std::vector<T>& list, size_t i, const char* field) {
  // A scene list that is too short ends in an Error naming the field, rather than a read past the
  // end.
  if (i >= list.size())
    throw Error(std::string("GameMode: ") + field + " has no entry " + std::to_string(i));
  return list[i];
}
}  // namespace

void GameMode::onEnable() {
  randSoundIndex = 0;
  dis = SubscriptionBag();
  disBtn = SubscriptionBag();
  disSqueak = SubscriptionBag();

  const int32_t mode = game->choose;
  entry(humanAnimalObjM, 0, "humanAnimalObjM")->setActive(mode == 0);
  entry(humanAnimalObjM, 1, "humanAnimalObjM")->setActive(mode == 1);

  lineRend->setSortingLayer("UI", 10);
  showHeadWithCurve();

  PointerEvents& pointer = PointerEvents::of(recordBtnImage->node());
  dis.add(pointer.down().subscribe([this](const PointerEvent&) { btnDown(); }));
  dis.add(pointer.up().subscribe([this](const PointerEvent&) { btnUp(); }));
  dis.add(restartBtn->onClick().subscribe([this](Unit) { game->btnBack(); }));

  // Drawn once per visit, so repeated clicks on play give the same sound. The index is checked
  // against the list only when play is clicked.
  randSoundIndex = Random::rangeInt(0, int(animalAudioClipL.size()));
  dis.add(playBtn->onClick().subscribe(
      [this](Unit) { VSound::Play(entry(animalAudioClipL, size_t(randSoundIndex), "animalAudioClipL")); }));

  phraseL = VLab::parseString(Language::isRussian() ? ruPhrase : enPhrase, "|");
  animalText->setText(entry(phraseL, size_t(Random::rangeInt(0, int(phraseL.size()))), "the phrase list"));

  recordObj->setActive(mode < 2);
  // The board's containers are optional here: a scene without them still scans.
  if (soundModeObj) soundModeObj->setActive(mode == 2);
  if (squeakModeObj) squeakModeObj->setActive(mode == 3);

  resultObj->setActive(false);
  indicatorScreen->node().setActive(false);

  // Undoes what an accepted recording leaves behind: btnUp turns off the button's raycasts and
  // hides its node. Without these two lines the next visit would have no record button.
  recordBtnImage->raycastTarget = true;
  recordBtnImage->node().setActive(true);

  prepareSqueakVisit();
}

void GameMode::onDisable() {
  // Every step runs even when the scene left one of these out: nothing of the visit may go on.
  isSqueak.set(false);
  if (squeak2Sound) squeak2Sound->stop();
  if (microphone) microphone->StopRecord();
  dis.clear();
  disBtn.clear();
  disSqueak.clear();
  VSound::StopAllSounds();
  VSound::DestroyAllSounds();
  // The points and the line's positions must shrink together. With the points emptied but 40
  // positions kept, the next visit's first tick would find more positions than points and throw.
  pathLine.v3List.clear();
  if (lineRend) lineRend->setPositionCount(1);
  if (pointTrans) pointTrans->setLocalPosition({0, 0, 0});
  showHeadWithCurve();
}

void GameMode::showHeadWithCurve() {
  if (pointTrans && lineRend) pointTrans->setActive(lineRend->positionCount() > 1);
}

void GameMode::btnDown() {
  // The reset comes before the permission check because the release is judged even when the press
  // recorded nothing; it then compares zeros rather than the previous recording's values.
  pointCount = kPointCount;
  counter = 0;
  timer = 0;
  max = 0;
  if (!RequestPermissionMicro()) return;
  recordBtnImage->setSprite(entry(spr, 1, "spr"));
  microphone->Record();
  // Held in disBtn so that the release, or the end of the visit, stops the sampling without
  // touching the visit's button subscriptions in `dis`.
  disBtn.add(Timers::interval(kTickPeriod, [this] { samplingTick(); }));
}

void GameMode::samplingTick() {
  timer += float(kTickPeriod);  // single precision: the tenth tick makes 0.50000006
  const float loudness = microphone->loudness.value();
  max = std::max(max, loudness);

  Polyline& line = *lineRend;
  Node& head = *pointTrans;
  auto& points = pathLine.v3List;
  const int half = pointCount / 2;
  // Each tick runs all 40 steps with the same loudness, so it pushes out the whole previous curve;
  // points left from an earlier press are gone after the first tick.
  for (int a = 0; a < pointCount; ++a) {
    float l = std::clamp(loudness, 0.3f, 15.0f);
    float r = Random::rangeFloat(2, 5);
    // The envelope rises from 0 at the first step to 1 in the middle and falls to 0.05 at the
    // last: with half 20, a 0 gives 0, a 10 gives 0.5, a 20 gives 1 and a 39 gives 1 - 19/20.
    float e = 1 - float(std::abs(a - half)) / float(half);
    // Flips the sign at each step, starting with minus. For loudness 4 and r 3, step a 20 has
    // counter 1 and gives y = 4 * 3 * 1 * -1 = -12. The clamp and r keep y within 75 either way.
    counter = (counter + 1) % 2;
    float s = counter == 0 ? 1.0f : -1.0f;
    float y = l * r * e * s;

    Vec3 p = head.localPosition();
    head.setLocalPosition({p.x, y, p.z});
    points.push_back(head.localPosition());
    // An empty history stores its first point twice, because the line grows from one position to
    // two in this same step and needs a point for each.
    if (points.size() <= 1) points.push_back(head.localPosition());
    if (int(points.size()) > pointCount) points.erase(points.begin());

    // The line gains one position per step until it has 40, so after a reset to one position it is
    // full again within a single tick.
    if (line.positionCount() < pointCount) line.setPositionCount(line.positionCount() + 1);
    const int count = line.positionCount();
    if (size_t(count) > points.size())
      throw Error("GameMode: the curve has " + std::to_string(count) + " positions but only " +
                  std::to_string(points.size()) + " points");
    for (int i = 0; i < count; ++i) {
      Vec3 q = points[size_t(i)];
      // The newest point stays at the head's x and older ones are shifted right by 12 units each:
      // with 40 positions, i 39 gets no shift and i 0 gets 12 * 39 = 468.
      line.setPosition(i, {q.x + kPointSpacing * float(count - 1 - i), q.y, q.z});
    }
  }
  showHeadWithCurve();
}

void GameMode::btnUp() {
  disBtn.clear();
  recordBtnImage->setSprite(entry(spr, 0, "spr"));
  microphone->StopRecord();
  if (timer > kMinSeconds && max > kMinLoudness) {
    // Blocks a second press while the analysis runs; the button comes back only with the next
    // enabling.
    recordBtnImage->raycastTarget = false;
    recordBtnImage->node().setActive(false);
    lineRend->setPositionCount(1);
    showHeadWithCurve();
    indicatorScreen->node().setActive(true);
    // Kept in `dis`, so leaving during the wait cancels the result instead of showing it on a
    // later visit.
    dis.add(Timers::after(kAnalysingSeconds, [this] { showResult(); }));
  } else {
    VToast::Show(LanguageController::GetString("record_failed"), "");
    timer = 0;
  }
}

void GameMode::showResult() {
  indicatorScreen->node().setActive(false);
  recordObj->setActive(false);
  resultObj->setActive(true);
  // The person scan offers the play button and hides the phrase; the animal scan does the reverse.
  const int32_t mode = game->choose;
  if (mode != 0 && mode != 1) return;
  Node* phraseView = animalText->node().parent();
  if (!phraseView) throw Error("GameMode: animalText has no phrase view above it");
  playBtn->node().setActive(mode == 0);
  phraseView->setActive(mode == 1);
}

bool GameMode::RequestPermissionMicro() {
  if (Permission::isGranted()) return true;
  // An answer that arrives after the visit ended starts nothing.
  Ref<GameMode> self(this);
  Permission::request(
      [self] {
        if (GameMode* g = self.get(); g && g->isActiveAndEnabled()) g->microphone->Record();
      },
      [] {});
  return false;
}

}  // namespace gb
