// What the tour plays, from the headless output: the Russian tour speaks the Russian clips where
// the English one speaks the English clips, and no sound starts or stops with a step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "helpers/ScratchFolder.h"
#include "platform/audio/AudioClip.h"
#include "platform/backend/App.h"
#include "platform/backend/headless/OfflineAudio.h"
#include "platform/device/Language.h"
#include "platform/device/Log.h"
#include "platform/store/ResourceStore.h"

namespace gb {
namespace {

const std::filesystem::path kData = std::filesystem::path(GB_BINARY_DIR) / "data";
constexpr size_t kFrameSamples = AudioClip::kRate / 60;  // sounds start between frames

// The tour as a script for `lang`: without its screenshots, and in Russian without the checks of
// English texts.
std::string tourFor(const std::string& lang) {
  std::ifstream in(std::filesystem::path(GB_SOURCE_DIR) / "tour/tour.gbs");
  std::ostringstream out;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("screenshot ", 0) == 0) continue;
    bool englishText = line.rfind("expect-toast ", 0) == 0 ||
                       (line.rfind("expect ", 0) == 0 && line.find(" text ") != std::string::npos);
    if (lang != "en" && englishText) continue;
    out << line << "\n";
  }
  return out.str();
}

std::vector<float> walkTour(const std::string& lang) {
  test::ScratchFolder dir;
  auto script = dir.write("tour.gbs", tourFor(lang));
  const char* pictures = std::getenv("XDG_PICTURES_DIR");
  std::optional<std::string> before = pictures ? std::optional<std::string>(pictures) : std::nullopt;
  setenv("XDG_PICTURES_DIR", (dir / "Pictures").c_str(), 1);
  auto [options, bad] = Options::parse({"--headless", "--script", script.string(), "--data-dir", (dir / "data").string(),
                                        "--assets", kData.string(), "--lang", lang});
  if (bad) throw std::runtime_error(*bad);
  App app(options);
  app.offlineAudio()->keepPlayed();
  EXPECT_EQ(app.run(), 0) << lang << " tour failed";
  before ? setenv("XDG_PICTURES_DIR", before->c_str(), 1) : unsetenv("XDG_PICTURES_DIR");
  return app.offlineAudio()->played();
}

class TourSoundTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Log::setEcho(false);
    english = walkTour("en");
    russian = walkTour("ru");
    Language::clearOverride();
    Log::setEcho(true);
  }
  static inline std::vector<float> english, russian;
};

// A window of the clip, compared as a shape: 1 where the recording holds it unchanged.
double likeness(std::span<const float> rec, size_t at, std::span<const float> clip, size_t from, size_t n) {
  if (at + from + n > rec.size() || from + n > clip.size()) return 0;
  double xy = 0, xx = 0, yy = 0;
  for (size_t i = 0; i < n; ++i) {
    double x = rec[at + from + i], y = clip[from + i];
    xy += x * y, xx += x * x, yy += y * y;
  }
  return xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0;
}

// Where a spoken clip of `set` (empty for English, "ru/" for Russian) starts in the recording:
// sample -> clip name. Each clip is recognised by a window in which its two languages differ.
std::map<size_t, std::string> spokenClipsIn(const std::vector<float>& rec, const std::string& set) {
  constexpr size_t kWindow = 512, kSkip = 1024;  // past the fading tail of what played before
  std::map<size_t, std::string> found;
  for (const std::string& path : ResourceStore::list("sound/ru")) {
    std::string name = path.substr(path.rfind('/') + 1);
    Language::setOverride("ru");
    auto ru = AudioClip::load("sound/" + name);
    Language::setOverride("en");
    auto en = AudioClip::load("sound/" + name);
    Language::clearOverride();
    std::vector<float> enSamples = en->samples().floats(), ruSamples = ru->samples().floats();
    const std::vector<float>& clip = set == "ru/" ? ruSamples : enSamples;
    size_t from = kSkip;
    while (likeness(enSamples, 0, ruSamples, from, kWindow) > 0.5) from += kWindow;
    for (size_t at = 0; at + from + kWindow <= rec.size(); at += kFrameSamples)
      if (likeness(rec, at, clip, from, kWindow) > 0.999) found[at] = name;
  }
  return found;
}

TEST_F(TourSoundTest, TheRussianTourSpeaksTheRussianClipsWhereTheEnglishSpeaksEnglish) {
  ResourceStore::setOverride(kData);
  auto englishInEnglish = spokenClipsIn(english, "");
  auto russianInRussian = spokenClipsIn(russian, "ru/");
  EXPECT_TRUE(spokenClipsIn(russian, "").empty()) << "English speech in the Russian tour";
  EXPECT_TRUE(spokenClipsIn(english, "ru/").empty()) << "Russian speech in the English tour";
  ResourceStore::setOverride(std::nullopt);
  std::set<std::string> names;
  for (auto& [at, name] : englishInEnglish) names.insert(name);
  EXPECT_GE(names.size(), 2u) << "the tour speaks at least two phrases";
  EXPECT_EQ(englishInEnglish, russianInRussian);
}

// The samples next to every silence of a millisecond or more: where a sound started or stopped.
struct Edge {
  size_t at;
  float step;
};
std::vector<Edge> silenceEdges(const std::vector<float>& rec) {
  constexpr size_t kSilence = AudioClip::kRate / 1000;
  std::vector<Edge> edges;
  for (size_t a = 0; a < rec.size();) {
    if (rec[a] != 0.0f) {
      ++a;
      continue;
    }
    size_t b = a;
    while (b < rec.size() && rec[b] == 0.0f) ++b;
    if (b - a >= kSilence) {
      if (a > 0) edges.push_back({a - 1, std::fabs(rec[a - 1])});
      if (b < rec.size()) edges.push_back({b, std::fabs(rec[b])});
    }
    a = b;
  }
  return edges;
}

TEST_F(TourSoundTest, NoSoundStartsOrStopsWithAStep) {
  constexpr float kBound = 0.01f;  // -40 dBFS
  for (auto* rec : {&english, &russian}) {
    SCOPED_TRACE(rec == &english ? "English tour" : "Russian tour");
    auto edges = silenceEdges(*rec);
    EXPECT_GE(edges.size(), 40u) << "the tour starts and stops many sounds";
    for (const Edge& e : edges)
      EXPECT_LE(e.step, kBound) << "a step of " << e.step << " at " << double(e.at) / AudioClip::kRate << " s";
  }
}

}  // namespace
}  // namespace gb
