/*
 * Plays the squeak mode by tapping its buttons and checks, frame by frame, what the pattern
 * channel and the toggle's own channel do. press() taps a preset and passes to follow(), which
 * steps the loop and records samples; sounding() reduces these to stretches, and expectSpans()
 * holds them against a timetable. Sample times count from t0, which only press() moves, so a later
 * follow() still reports times since the last preset.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "board/BoardFixture.h"
#include "platform/device/Clock.h"

namespace gb {
namespace {

using Span = std::pair<double, double>;  // seconds after the press: from, to

class GameModeSqueakTest : public test::BoardFixture {
 protected:
  struct Sample {
    double t;  // seconds since the press
    bool playing;
    double clipTime;
    float pitch, volume;
  };

  void SetUp() override {
    BoardFixture::SetUp();
    load();
    enter(3);
  }

  // Presses preset k and samples the pattern channel after it and after every frame.
  std::vector<Sample> press(int k, double seconds) {
    // Read before the tap, because the timetables expect the sample taken right after it to stand
    // at 0 s.
    t0 = Time::time();
    tap(preset(k));
    return follow(seconds);
  }
  std::vector<Sample> follow(double seconds) {
    // The sample before the first frame makes the result one longer than the frame count: 3.5 s
    // gives 210 frames and 211 samples. The vector is thus never empty, which at() relies on.
    std::vector<Sample> out{sample()};
    for (int i = 0, n = int(seconds / kStep + 0.5); i < n; ++i) {
      frames(1);
      out.push_back(sample());
    }
    return out;
  }
  Sample sample() const {
    AudioSource& ch = patternSound();
    return {Time::time() - t0, ch.isPlaying(), ch.time(), ch.pitch(), ch.volume()};
  }
  // The stretches in which the clip sounded; a restart while playing begins a new one.
  static std::vector<Span> sounding(const std::vector<Sample>& samples) {
    std::vector<Span> spans;
    bool open = false;
    for (size_t i = 0; i < samples.size(); ++i) {
      const Sample& s = samples[i];
      // A clip time that falls between two samples means the clip began again with no silent frame
      // between. `open` is false at i = 0, so samples[i - 1] exists whenever it is read. The same
      // sample then closes the old stretch and opens the new one.
      bool restarted = open && s.playing && s.clipTime < samples[i - 1].clipTime;
      if (open && (!s.playing || restarted)) {
        spans.back().second = s.t;
        open = false;
      }
      if (s.playing && !open) {
        // The end stays -1 if the clip still sounds at the last sample, so such a run cannot match
        // a timetable that gives a real end.
        spans.push_back({s.t, -1});
        open = true;
      }
    }
    return spans;
  }
  static void expectSpans(const std::vector<Span>& actual, const std::vector<Span>& expected) {
    // Guards the indexing below; the ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
      // The tolerance absorbs rounding in the summed frame times, yet a start or stop one frame
      // off (about 0.017 s) fails.
      EXPECT_NEAR(actual[i].first, expected[i].first, 1e-6) << "stretch " << i;
      EXPECT_NEAR(actual[i].second, expected[i].second, 1e-6) << "stretch " << i;
    }
  }
  // Finds the first sample at or after t, or the last one if t lies past the end. The result
  // refers into `samples`, which must outlive it.
  static const Sample& at(const std::vector<Sample>& samples, double t) {
    for (auto& s : samples)
      if (s.t > t - 1e-6) return s;
    return samples.back();
  }
  void toggle() { tap(std::string(kSqueak) + "/Toggle"); }

  double t0 = 0;
};

TEST_F(GameModeSqueakTest, PatternsFollowTheirTimetable) {
  struct Case {
    int num;
    std::vector<Span> sounding;
    float pitch, volume;  // right after the press; pitch < 0: drawn at random
  };
  // Pattern 6 begins at 1 - 0.033 because its first volume step comes with the press itself, not a
  // tenth of a second later.
  const Case cases[] = {
      {0, {{0, 1}}, 1, 0.5f},
      {1, {{0, 1}}, 2.75f, 1},
      {2, {{0, 0.2}, {0.3, 0.5}, {0.6, 0.8}, {0.9, 1.1}}, 1, 1},
      {3, {{0, 0.4}, {0.6, 1.0}}, 1, 1},
      {4, {{0, 0.2}}, 1, 1},
      {5, {{0, 1}}, -1, 1},
      {6, {{0, 3}}, 1, 1 - 0.033f},
      {7, {{0, 0.4}}, 1, 1},
      {8, {{0, 0.2}, {0.3, 0.5}}, 1, 1},
      {9, {{0, 1}}, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.num);
    // Longer than the longest pattern, the 3 s of number 6, so each stretch has closed before
    // sampling ends.
    auto samples = press(c.num, 3.5);
    expectSpans(sounding(samples), c.sounding);
    if (c.pitch > 0) {
      EXPECT_FLOAT_EQ(samples[0].pitch, c.pitch);
      // The mixer resamples: one second at pitch p plays p seconds of the clip.
      if (c.sounding.size() == 1 && c.sounding[0].second == 1) {
        // Read one frame before the stop at 1 s, while the clip still sounds: pitch 2.75 gives
        // 2.75 * 59/60, about 2.70 s.
        EXPECT_NEAR(at(samples, 1 - kStep).clipTime, c.pitch * (1 - kStep), 0.01);
      }
    } else {
      EXPECT_GE(samples[0].pitch, 1);
      EXPECT_LE(samples[0].pitch, 3);
    }
    EXPECT_FLOAT_EQ(samples[0].volume, c.volume);
  }
}

TEST_F(GameModeSqueakTest, SweepsStepPitchAndVolumeEveryTenthOfASecond) {
  auto pitchRun = press(5, 1.5);
  std::set<float> pitches;
  for (auto& s : pitchRun) {
    // Number of ticks so far, the first at 0 s and the tenth at 0.9 s: t = 0.25 gives 3, so the
    // pitch must equal the one sampled at 0.2 s. From 0.9 s on the count stays at 10.
    int ticks = std::min(10, int((s.t + 1e-6) / 0.1) + 1);
    EXPECT_FLOAT_EQ(s.pitch, at(pitchRun, (ticks - 1) * 0.1).pitch) << "t " << s.t;
    EXPECT_GE(s.pitch, 1);
    EXPECT_LE(s.pitch, 3);
    pitches.insert(s.pitch);
  }
  EXPECT_EQ(pitches.size(), 10u);

  auto volumeRun = press(6, 3.5);
  for (int tick = 1; tick <= 30; ++tick) {
    const Sample& s = at(volumeRun, (tick - 1) * 0.1);
    EXPECT_NEAR(s.volume, 1 - 0.033 * tick, 1e-4) << "tick " << tick;
    // One frame before the next tick the volume must not have moved yet. Tick 30 has no successor;
    // its 1 - 0.99 = 0.01 is what remains at the end.
    if (tick < 30) {
      EXPECT_FLOAT_EQ(at(volumeRun, tick * 0.1 - kStep).volume, s.volume);
    }
  }
  EXPECT_NEAR(volumeRun.back().volume, 0.01, 1e-4);

  auto next = press(4, 0.5);  // the next pattern starts afresh
  EXPECT_FLOAT_EQ(next[0].volume, 1);
  EXPECT_FLOAT_EQ(next[0].pitch, 1);
}

TEST_F(GameModeSqueakTest, PresetCancelsTheRunningPatternAndTheToggle) {
  toggle();
  ASSERT_TRUE(toggleSound().isPlaying());
  // Stops inside the second burst, with that burst's end and two more bursts still to come.
  press(2, 0.35);
  EXPECT_FALSE(toggleSound().isPlaying());  // the preset turned the toggle off first
  EXPECT_EQ(toggleSprite(), "pictures/off");
  EXPECT_FALSE(mode->isSqueak.value());

  // Pattern 2's stop at 0.5 s would fall 0.15 s into this run and cut the burst short; its start
  // at 0.6 s would fall at 0.25 s and restart the clip.
  expectSpans(sounding(press(7, 2)), {{0, 0.4}});  // pattern 2's later bursts never come

  press(6, 0.5);
  auto after = press(1, 2);
  EXPECT_FLOAT_EQ(after[0].pitch, 2.75f);
  for (auto& s : after) EXPECT_FLOAT_EQ(s.volume, 1) << "t " << s.t;  // no sweep step survived
}

TEST_F(GameModeSqueakTest, ToggleDuringBurstsStopsOnlyTheCurrentOne) {
  const std::pair<int, std::vector<Span>> cases[] = {
      {2, {{0.3, 0.5}, {0.6, 0.8}, {0.9, 1.1}}},
      {3, {{0.6, 1.0}}},
      {8, {{0.3, 0.5}}},
  };
  for (auto& [num, later] : cases) {
    SCOPED_TRACE(num);
    // After 0.1 s the first burst of each of these patterns is still sounding.
    press(num, 0.1);
    toggle();
    EXPECT_FALSE(patternSound().isPlaying());
    EXPECT_TRUE(toggleSound().isPlaying());
    EXPECT_EQ(toggleSprite(), "pictures/on");
    // Times still count from the preset's tap, so `later` is the pattern's own timetable without
    // its first stretch.
    expectSpans(sounding(follow(1.5)), later);
    EXPECT_TRUE(toggleSound().isPlaying());
    toggle();
    EXPECT_FALSE(toggleSound().isPlaying());
  }
}

TEST_F(GameModeSqueakTest, ToggleDuringSweepsSilencesThePatternForGood) {
  press(5, 0.15);
  toggle();
  auto rest = follow(1.5);
  EXPECT_TRUE(sounding(rest).empty());
  // `rest` begins 0.15 s after the tap, so at(rest, 0) is its first sample, with tick 2's pitch;
  // 0.8 s has tick 9's.
  EXPECT_NE(at(rest, 0).pitch, at(rest, 0.8).pitch);  // the ticks still draw pitches

  press(6, 0.15);
  toggle();
  rest = follow(3.5);
  EXPECT_TRUE(sounding(rest).empty());
  // The tick at 1.0 s is the eleventh, so the volume is 1 - 0.363 = 0.637 although nothing sounds.
  EXPECT_NEAR(at(rest, 1.0).volume, 1 - 0.033 * 11, 1e-4);
  EXPECT_NEAR(rest.back().volume, 0.01, 1e-4);
}

TEST_F(GameModeSqueakTest, ToggleLoopsAtTheSlidersPitch) {
  Slider& slider = *node(std::string(kSqueak) + "/Pitch").getComponent<Slider>();
  EXPECT_EQ(toggleSprite(), "pictures/off");
  toggle();
  EXPECT_EQ(toggleSprite(), "pictures/on");
  ASSERT_TRUE(toggleSound().isPlaying());
  EXPECT_TRUE(toggleSound().loop());
  seconds(0.5);
  EXPECT_NEAR(toggleSound().time(), 0.5, 0.01);

  slider.setValue(2);
  EXPECT_FLOAT_EQ(mode->squeakValue.value(), 2);
  EXPECT_FLOAT_EQ(toggleSound().pitch(), 2);
  seconds(0.5);
  // 0.5 s at pitch 1 plus 0.5 s at pitch 2 makes 1.5 s of clip: moving the slider must not restart
  // the loop.
  EXPECT_NEAR(toggleSound().time(), 1.5, 0.01);

  toggle();
  EXPECT_EQ(toggleSprite(), "pictures/off");
  EXPECT_FALSE(toggleSound().isPlaying());
  slider.setValue(0.5f);  // moved while off: the next squeak starts at this pitch
  toggle();
  EXPECT_FLOAT_EQ(toggleSound().pitch(), 0.5f);
  seconds(1);
  // One second at half pitch, counted from the clip's start and not from where the last squeak
  // stopped.
  EXPECT_NEAR(toggleSound().time(), 0.5, 0.01);

  leave();
  EXPECT_FALSE(mode->isSqueak.value());
  EXPECT_FALSE(toggleSound().isPlaying());
  enter(3);
  EXPECT_EQ(toggleSprite(), "pictures/off");
  EXPECT_FLOAT_EQ(slider.value, 1);
  EXPECT_FLOAT_EQ(toggleSound().pitch(), 1);
  EXPECT_EQ(node(std::string(kSqueak) + "/Presets").childCount(), 10u);  // built once
}

TEST_F(GameModeSqueakTest, LeavingMidPatternStopsItAndNothingOfItFollows) {
  toggle();
  press(2, 0.1);
  mode->game->btnBack();
  while (mode->isActiveAndEnabled()) frames(1);
  EXPECT_FALSE(patternSound().isPlaying());
  EXPECT_FALSE(toggleSound().isPlaying());
  EXPECT_FALSE(mode->isSqueak.value());
  seconds(0.3);  // past the next burst's time
  EXPECT_FALSE(Log::contains("cannot play"));
  enter(3);  // back before the pattern would have ended
  EXPECT_TRUE(sounding(follow(1.5)).empty());
}

TEST_F(GameModeSqueakTest, PresetTenStopsThePatternAndPlaysNothing) {
  test::BoardConfig config;
  // An eleventh picture and caption add a preset with index 10, one past the patterns of the
  // timetable.
  config.presetSprites = test::BoardConfig::repeat("\"pictures/a\"", 11);
  config.presetEn += "|P10";
  load(config);
  enter(3);
  // Pattern 0 lasts 1 s, so it is still sounding when preset 10 is tapped, and the volume of 1
  // below shows a reset.
  press(0, 0.3);  // at half volume
  auto samples = press(10, 2);
  EXPECT_TRUE(sounding(samples).empty());
  EXPECT_FLOAT_EQ(samples[0].pitch, 1);
  EXPECT_FLOAT_EQ(samples[0].volume, 1);
  EXPECT_EQ(preset(10).getComponentInChildren<Text>(true)->text, "P10");
}

TEST_F(GameModeSqueakTest, MissingPicturesAndCaptionsAreReportedOnce) {
  test::BoardConfig config;
  config.toggleSprites = R"("pictures/off")";
  config.presetEn = "P0|P1";
  load(config);
  enter(3);
  auto lines = errorLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("squeakBtnSprites has 1"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("10 squeak presets but 2 captions"), std::string::npos) << lines[1];
  EXPECT_EQ(node(std::string(kSqueak) + "/Presets").childCount(), 10u);
  EXPECT_EQ(preset(1).getComponentInChildren<Text>(true)->text, "P1");

  toggle();  // no "on" picture: the squeak still sounds and the picture stays
  EXPECT_TRUE(toggleSound().isPlaying());
  EXPECT_EQ(toggleSprite(), "pictures/off");
  expectSpans(sounding(press(9, 1.5)), {{0, 1}});
  // Neither the toggle nor the preset reports the gaps again.
  EXPECT_EQ(errorLines().size(), 2u);
}

}  // namespace
}  // namespace gb
