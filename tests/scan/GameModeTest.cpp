/*
 * Drives the game panel's voice scan with pointer presses, a scripted microphone and the virtual
 * clock, then checks what the panel shows. A scan goes from enter through press and sampling ticks
 * to release. Too few ticks or too quiet an input raises a toast; a good scan hides the button,
 * shows the indicator and brings the result about two seconds later. A tick takes three frames, so
 * frame counts here are tick counts times three. The microphone and the panel objects persist
 * across visits within one test, so the order of enter and leave matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "platform/device/Clock.h"
#include "platform/rx/MainLoopQueue.h"
#include "scan/ScanFixture.h"
#include "support/VLab.h"

namespace gb {
namespace {

class GameModeTest : public test::ScanFixture {
 protected:
  Polyline& curve() const { return *mode->lineRend; }
  Image& recordButton() const { return *mode->recordBtnImage; }
  // Reads the state from the picture on the button, which can stay down after the finger has
  // lifted, as when the panel is left during a press.
  bool held() const { return recordButton().sprite->name() == "pictures/record_down"; }
  // Adds the period once per tick, as a running timer does. A single multiplication can round
  // differently and would break the exact comparisons with mode->timer.
  float tickSum(int ticks) const {
    float t = 0;
    for (int i = 0; i < ticks; ++i) t += float(GameMode::kTickPeriod);
    return t;
  }
};

TEST_F(GameModeTest, EachVisitShowsTheChosenModesViews) {
  struct Case {
    int chosen;
    bool person, animal, record, board, squeak;
  } cases[] = {
      {0, true, false, true, false, false},
      {1, false, true, true, false, false},
      {2, false, false, false, true, false},
      {3, false, false, false, false, true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    enter(c.chosen);
    EXPECT_EQ(shown("/Canvas/Game/Person"), c.person);
    EXPECT_EQ(shown("/Canvas/Game/Animal"), c.animal);
    EXPECT_EQ(shown("/Canvas/Game/Record"), c.record);
    EXPECT_EQ(shown("/Canvas/Game/Board"), c.board);
    EXPECT_EQ(shown("/Canvas/Game/Squeak"), c.squeak);
    EXPECT_FALSE(shown("/Canvas/Game/Result"));
    EXPECT_FALSE(shown("/Canvas/Game/Record/Indicator"));
    // Asks for the button's own flag: in modes 2 and 3 its parent Record is hidden, so shown()
    // would be false even for a button that was reset correctly.
    EXPECT_TRUE(node("/Canvas/Game/Record/Button").activeSelf());
    EXPECT_TRUE(recordButton().raycastTarget);
    EXPECT_EQ(curve().sortingLayerName, "UI");
    EXPECT_EQ(curve().sortingOrder, 10);
    leave();
  }
}

// The length test counts ticks in single precision: ten ticks make 0.50000006.
TEST_F(GameModeTest, TenTicksOfLoudInputPassAndNineDoNot) {
  enter(0);
  hearLoud();
  press();
  // 27 frames are nine ticks, one short of the limit, so this loud input fails on its length
  // alone.
  frames(27);
  EXPECT_EQ(mode->timer, tickSum(9));
  EXPECT_GT(mode->max, 1);
  release();
  EXPECT_EQ(toastText(), "Unable to determine the voice");
  EXPECT_EQ(mode->timer, 0);
  EXPECT_FALSE(shown("/Canvas/Game/Record/Indicator"));
  EXPECT_TRUE(shown("/Canvas/Game/Record/Button"));
  EXPECT_FALSE(held());
  EXPECT_EQ(curve().positionCount(), GameMode::kPointCount);  // the failed curve stays

  frames(130);  // past the toast
  press();
  frames(30);
  EXPECT_EQ(mode->timer, tickSum(10));
  EXPECT_TRUE(held());
  release();
  // A toast left from the failed scan would spoil this check, hence the long wait before the
  // second press.
  EXPECT_FALSE(VToast::staticObj);
  EXPECT_TRUE(shown("/Canvas/Game/Record/Indicator"));
  EXPECT_FALSE(shown("/Canvas/Game/Record/Button"));
  EXPECT_FALSE(recordButton().raycastTarget);
  // A passed scan cuts the drawn line to one point but keeps the sampled path, whereas the failed
  // scan above left its whole curve on screen.
  EXPECT_EQ(curve().positionCount(), 1);
  EXPECT_EQ(mode->pathLine.v3List.size(), size_t(GameMode::kPointCount));
}

TEST_F(GameModeTest, QuietInputFailsHoweverLongItIsHeld) {
  enter(0);
  mic->hearTone(0.01f, 440, ScriptedMic::Shape::Constant);  // loudness exactly 1: not above it
  // Forty ticks are 2 s, four times the length needed, so length cannot be why the scan fails.
  hold(40);
  EXPECT_EQ(mode->max, 1);
  EXPECT_EQ(toastText(), "Unable to determine the voice");
  EXPECT_FALSE(shown("/Canvas/Game/Record/Indicator"));
}

TEST_F(GameModeTest, EachTickDrawsAFreshDiamondZigZag) {
  struct Case {
    const char* what;
    float amplitude;
    // Amplitude times 100, held between 0.3 and 15: 0.05 gives 5, 0 is raised to 0.3, and 1 would
    // give 100 but stops at 15.
    float clamped;  // the loudness the curve uses
  } cases[] = {
      {"silence still moves the curve", 0, 0.3f},
      {"normal speech", 0.05f, 5},
      {"a shout is capped", 1, 15},
  };
  enter(0);
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    mic->hearTone(c.amplitude, 440, ScriptedMic::Shape::Square);
    hold(1);  // a failed scan: the next one continues the same history
    ASSERT_EQ(curve().positionCount(), GameMode::kPointCount);
    Vec3 head = node("/Canvas/Game/Record/Curve/Head").localPosition();
    for (int i = 0; i < GameMode::kPointCount; ++i) {
      Vec3 p = curve().position(i);
      int a = i;  // the oldest point was drawn first
      float e = 1 - std::abs(a - 20) / 20.0f;
      float sign = a % 2 == 0 ? -1.0f : 1.0f;
      // The newest point is last in the list and sits at the head; each older one lies 12 units
      // further along x.
      EXPECT_FLOAT_EQ(p.x, head.x + 12.0f * float(GameMode::kPointCount - 1 - i));
      // The envelope is 0 at this point, so the division below would be 0 / 0.
      if (a == 0) {
        EXPECT_EQ(p.y, 0);
        continue;
      }
      // Dividing by the sign as well turns a point on the wrong side negative, which the lower
      // bound then rejects.
      float spike = p.y / (sign * c.clamped * e);  // the random factor
      EXPECT_GE(spike, 2 - 1e-4f) << "point " << i;
      EXPECT_LE(spike, 5 + 1e-4f) << "point " << i;
    }
    EXPECT_FLOAT_EQ(curve().position(GameMode::kPointCount - 1).y, head.y);
    // The envelope is 1 at point 20, so the height is loudness times the random factor alone: 10
    // to 25 for normal speech.
    float middle = std::fabs(curve().position(20).y);
    EXPECT_GE(middle, 2 * c.clamped - 1e-4f);
    EXPECT_LE(middle, 5 * c.clamped + 1e-4f);
    frames(130);
  }
}

// The head marker stood alone as a stray dot before any recording and while analysing.
TEST_F(GameModeTest, HeadMarkerIsDrawnOnlyWithTheCurve) {
  auto head = [&] { return node("/Canvas/Game/Record/Curve/Head").activeInHierarchy(); };
  enter(0);
  EXPECT_FALSE(head()) << "before recording";
  press();
  // Two ticks draw a curve but are too few to pass.
  frames(6);
  EXPECT_TRUE(head()) << "while recording";
  release();
  EXPECT_TRUE(head()) << "with the curve of a failed recording";
  frames(130);
  hearLoud();
  hold(12);
  EXPECT_FALSE(head()) << "while analysing";
  leave();
  enter(1);
  EXPECT_FALSE(head()) << "on the next visit";
}

TEST_F(GameModeTest, PersonScanEndsWithThePlayButtonAndOneClipPerVisit) {
  enter(0);
  hearLoud();
  hold(12);
  // 1.9 s and then 2.1 s after the release bracket the moment the result appears.
  seconds(1.9);
  EXPECT_FALSE(shown("/Canvas/Game/Result"));
  seconds(0.2);
  EXPECT_TRUE(shown("/Canvas/Game/Result"));
  EXPECT_TRUE(shown("/Canvas/Game/Result/Play"));
  EXPECT_FALSE(shown("/Canvas/Game/Result/Phrase"));
  EXPECT_FALSE(shown("/Canvas/Game/Record"));
  // Record is hidden by now, so shown() would be false whatever the indicator's own flag says.
  EXPECT_FALSE(node("/Canvas/Game/Record/Indicator").activeSelf());

  std::string first;
  for (int pressNo = 0; pressNo < 3; ++pressNo) {
    tap("/Canvas/Game/Result/Play");
    std::string playing = playingResult();
    ASSERT_FALSE(playing.empty());
    if (pressNo == 0) first = playing;
    EXPECT_EQ(playing, first);
    frames(5);
  }

  // Later visits draw their own clip: over a few visits more than one comes up.
  std::set<std::string> picked{first};
  // The microphone goes on delivering the loud tone set before the first scan, so these visits
  // need no new one.
  for (int visit = 0; visit < 8; ++visit) {
    leave();
    EXPECT_TRUE(playingResult().empty());  // leaving stops every sound
    enter(0);
    hold(12);
    seconds(2.1);
    tap("/Canvas/Game/Result/Play");
    picked.insert(playingResult());
  }
  EXPECT_GT(picked.size(), 1u);
  // An empty name means that Play started nothing on some visit, and it would also have counted as
  // a second clip above.
  EXPECT_FALSE(picked.contains(""));
}

TEST_F(GameModeTest, AnimalScanEndsWithAPhraseInTheDeviceLanguage) {
  for (const char* language : {"en", "ru"}) {
    SCOPED_TRACE(language);
    // The scene was loaded under English and the same GameMode serves both passes, so the phrases
    // must follow the language in force at the visit.
    Language::setOverride(language);
    enter(1);
    hearLoud();
    hold(12);
    seconds(2.1);
    EXPECT_TRUE(shown("/Canvas/Game/Result/Phrase"));
    EXPECT_FALSE(shown("/Canvas/Game/Result/Play"));
    auto phrases = VLab::parseString(std::string(language) == "ru" ? kRuPhrases : kEnPhrases, "|");
    std::string text = mode->animalText->text;
    EXPECT_NE(std::find(phrases.begin(), phrases.end(), text), phrases.end()) << text;
    EXPECT_EQ(mode->phraseL, phrases);
    leave();
  }
}

TEST_F(GameModeTest, FirstPressWithoutPermissionAsksAndItsReleaseFails) {
  Permission::setMode(Permission::Mode::AskGrant);
  enter(0);
  hearLoud();
  press();
  EXPECT_EQ(Permission::timesAsked(), 1);
  EXPECT_FALSE(held());
  release();  // before the answer, as the system's question takes the screen
  EXPECT_EQ(toastText(), "Unable to determine the voice");
  frames(30);
  EXPECT_EQ(mode->timer, 0);
  EXPECT_EQ(curve().positionCount(), 0);
  // The grant started the meter on its own, with no ticks; the next press scans.
  EXPECT_TRUE(mode->microphone->isRecord);
  // With the 30 frames above this makes 130, enough for the toast to go before the next press.
  frames(100);
  hold(12);
  EXPECT_EQ(Permission::timesAsked(), 1);
  EXPECT_TRUE(shown("/Canvas/Game/Record/Indicator"));
}

TEST_F(GameModeTest, DeniedPermissionRecordsNothing) {
  Permission::setMode(Permission::Mode::AskDeny);
  enter(1);
  hearLoud();
  // Twelve loud ticks would pass if permission were granted, so the toast below stems from the
  // denial.
  hold(12);
  frames(2);
  EXPECT_FALSE(mode->microphone->isRecord);
  EXPECT_EQ(toastText(), "Unable to determine the voice");
}

TEST_F(GameModeTest, LeavingDuringAnalysisCancelsTheResult) {
  enter(0);
  hearLoud();
  hold(12);
  seconds(1);
  // The result is still pending here, even with the half second that leave itself runs; the 3 s
  // that follow go well past its due time.
  leave();
  seconds(3);
  EXPECT_FALSE(node("/Canvas/Game/Result").activeSelf());

  enter(0);
  EXPECT_TRUE(shown("/Canvas/Game/Record/Button"));
  EXPECT_FALSE(shown("/Canvas/Game/Record/Indicator"));
  EXPECT_FALSE(shown("/Canvas/Game/Result"));
  EXPECT_EQ(curve().positionCount(), 1);
  EXPECT_TRUE(mode->pathLine.v3List.empty());
  // Waits once more inside the new visit, where a result surviving from the cancelled scan would
  // show.
  seconds(3);
  EXPECT_FALSE(shown("/Canvas/Game/Result"));
}

TEST_F(GameModeTest, LeavingWhileHeldStopsTheTicksAndKeepsTheHeldPicture) {
  enter(0);
  hearLoud();
  press();
  frames(15);
  ASSERT_EQ(mode->timer, tickSum(5));
  leave();
  EXPECT_FALSE(mode->microphone->isRecord);
  // A tick still running would add 0.05 s every three frames, so an equal value one second later
  // shows that the ticks stopped.
  float timer = mode->timer;
  seconds(1);
  EXPECT_EQ(mode->timer, timer);
  EXPECT_TRUE(held());
  EXPECT_EQ(node("/Canvas/Game/Record/Curve/Head").localPosition(), (Vec3{0, 0, 0}));
  EXPECT_EQ(curve().positionCount(), 1);
  release();  // lands nowhere: the panel is gone
  EXPECT_TRUE(held());
}

TEST_F(GameModeTest, RestartReturnsToTheMenu) {
  enter(1);
  tap("/Canvas/Game/Restart");
  // Gives the fade between the panels time to end before they are checked.
  seconds(0.5);
  EXPECT_TRUE(shown("/Canvas/Menu"));
  EXPECT_FALSE(shown("/Canvas/Game"));
  EXPECT_FALSE(mode->isActiveAndEnabled());
}

}  // namespace
}  // namespace gb
