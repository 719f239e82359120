/*
 * Checks a sound player that keeps one node with one channel per clip, registered both by clip and
 * by name. The first play makes the node and later plays reuse it; mute and volume go to the
 * key-value store and reach both present and future channels. Setup writes small WAV files to a
 * scratch folder and points the resource store at it, so that clips load by paths such as
 * sound/bell. Registry entries leave with their nodes, when the frame ends.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

#include "helpers/SceneFixture.h"
#include "helpers/ScratchFolder.h"
#include "platform/audio/Wav.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/ResourceStore.h"
#include "support/VSound.h"

namespace gb {
namespace {

class VSoundTest : public test::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    // A new store in memory for each test keeps the mute and volume of one test from reaching the
    // next.
    KeyValueStore::setCurrent(KeyValueStore::inMemory());
    for (const char* name : {"click", "bell", "horn"}) {
      // The tone lasts 4410 / 44100 = 0.1 s. Its samples are all alike, since the tests look at
      // the state of the channels and not at the mixed output.
      std::vector<float> tone(4410, 0.5f);
      auto wav = encodeWav(tone, 44100);
      folder.write(std::string("sound/") + name + ".wav", std::string(wav.begin(), wav.end()));
    }
    ResourceStore::setOverride(folder.path());
  }
  void TearDown() override {
    // The scene goes while the override still points at the scratch folder. The folder is a
    // member, so it outlives this method.
    SceneFixture::TearDown();
    ResourceStore::setOverride(std::nullopt);
  }
  // Throws with the name it looked for, so that a failing test names the node instead of following
  // a null pointer.
  AudioSource& channel(const std::string& name) {
    Node* n = scene->find("/" + name);
    if (!n) throw Error("no sound node " + name);
    return *n->getComponent<AudioSource>();
  }
  // Playback moves on as the mixer pulls frames, so a test can advance it without waiting; the
  // samples are thrown away.
  static void mix(size_t frames) {
    std::vector<float> out(frames);
    Mixer::shared().mix(out.data(), frames);
  }

  test::ScratchFolder folder;
};

TEST_F(VSoundTest, TapMakesOneClickNodeAndReusesIt) {
  VSound::Tap();
  Node* click = scene->find("/click");
  ASSERT_NE(click, nullptr);
  ASSERT_NE(click->getComponent<VSound>(), nullptr);
  AudioSource& source = channel("click");
  EXPECT_TRUE(source.isPlaying());
  EXPECT_FALSE(source.playOnAwake());
  EXPECT_EQ(source.clip()->resourcePath(), "sound/click");
  // Counted after the first tap, so that a node made by the second one would show.
  size_t nodes = scene->nodeCount();

  mix(1000);
  EXPECT_GT(source.time(), 0);
  VSound::Tap();  // a quick second tap restarts the one channel
  EXPECT_EQ(source.time(), 0);
  EXPECT_TRUE(source.isPlaying());
  EXPECT_EQ(scene->nodeCount(), nodes);
  EXPECT_EQ(scene->find("/click"), click);
}

TEST_F(VSoundTest, NewChannelsTakeTheStoredSettings) {
  struct Case {
    const char* what;
    int mute;  // -1: no key
    float volume;  // -1: no key
    bool muted;
    float channelVolume;
  };
  const Case cases[] = {
      {"nothing stored", -1, -1, false, 1.0f},
      {"muted", 1, 0.25f, true, 0.25f},
      {"mute 2 is not muted", 2, -1, false, 1.0f},
      // A volume no channel can take reads as the default, and the mute still holds after it.
      {"a volume of 1e99, muted", 1, float(1e99), true, 1.0f},
      {"a volume that is no number, muted", 1, std::nanf(""), true, 1.0f},
  };
  for (const Case& c : cases) {
    // Each case needs a channel that does not exist yet, hence a new scene and store. The loop is
    // built on the scene, so it goes first and comes back last.
    loop.reset();
    scene = std::make_unique<Scene>(c.what);
    loop = std::make_unique<FrameLoop>(*scene);
    KeyValueStore::setCurrent(KeyValueStore::inMemory());
    if (c.mute >= 0) KeyValueStore::current().setInt("soundmute", c.mute);
    // NaN is unequal to −1 as to any number, so the case with no number does get stored.
    if (c.volume != -1) KeyValueStore::current().setFloat("soundvolume", c.volume);
    VSound::Play("bell");
    EXPECT_EQ(channel("bell").mute(), c.muted) << c.what;
    EXPECT_FLOAT_EQ(channel("bell").volume(), c.channelVolume) << c.what;
    EXPECT_EQ(VSound::mute(), c.muted) << c.what;
  }
}

TEST_F(VSoundTest, WritingMuteAndVolumeReachesEveryChannelNowAndLater) {
  VSound::Tap();
  VSound::Play("bell");
  VSound::setMute(true);
  VSound::setVolume(0.5f);
  EXPECT_TRUE(channel("click").mute());
  EXPECT_TRUE(channel("bell").mute());
  EXPECT_FLOAT_EQ(channel("bell").volume(), 0.5f);
  EXPECT_EQ(KeyValueStore::current().getInt("soundmute"), 1);
  EXPECT_FLOAT_EQ(KeyValueStore::current().getFloat("soundvolume"), 0.5f);

  // horn has no channel until now, so its settings can come only from what was stored, not from
  // the two setters above.
  VSound::Play("horn");
  EXPECT_TRUE(channel("horn").mute());
  EXPECT_FLOAT_EQ(channel("horn").volume(), 0.5f);

  VSound::setMute(false);
  EXPECT_FALSE(channel("horn").mute());
  // The default of −1 tells a 0 that was really written from a key that is absent.
  EXPECT_EQ(KeyValueStore::current().getInt("soundmute", -1), 0);
}

TEST_F(VSoundTest, PlayByClipThenByNameReachesTheSameNode) {
  auto clip = AudioClip::load("sound/bell");
  VSound::Play(clip);
  ASSERT_EQ(VSound::clips().count(clip.get()), 1u);
  // Kept to show that the play by name finds the very object made for the clip, not a second one
  // registered beside it.
  VSound* byClip = VSound::clips().at(clip.get()).get();
  size_t nodes = scene->nodeCount();
  VSound::Play("bell");
  EXPECT_EQ(scene->nodeCount(), nodes);
  EXPECT_EQ(VSound::clipsName().at("bell").get(), byClip);
}

TEST_F(VSoundTest, StopAllSoundsSparesTheTapSound) {
  VSound::Tap();
  VSound::Play("bell");
  VSound::Play("horn");
  // All three have been started by now, so the one still playing afterwards was spared rather than
  // never begun.
  VSound::StopAllSounds();
  EXPECT_TRUE(channel("click").isPlaying());
  EXPECT_FALSE(channel("bell").isPlaying());
  EXPECT_FALSE(channel("horn").isPlaying());
}

TEST_F(VSoundTest, DestroyAllSoundsTakesEffectAtTheEndOfTheFrameAndLaterPlaysMakeAFreshNode) {
  VSound::Tap();
  VSound::Play("bell");
  // This reference turns empty once the node is destroyed, so it can be tested later where a plain
  // pointer would dangle.
  Ref<Node> oldBell(scene->find("/bell"));
  VSound::DestroyAllSounds();

  VSound::Play("bell");  // still registered until the frame ends
  EXPECT_TRUE(channel("bell").isPlaying());
  EXPECT_EQ(VSound::clipsName().count("bell"), 1u);

  // The old node goes although it was played again after the request, and its entries go with it.
  // Only click is left, hence one clip.
  frames(1);
  EXPECT_FALSE(oldBell);
  EXPECT_EQ(VSound::clipsName().count("bell"), 0u);
  EXPECT_EQ(VSound::clips().size(), 1u);
  ASSERT_NE(scene->find("/click"), nullptr);

  VSound::Play("bell");
  ASSERT_NE(scene->find("/bell"), nullptr);
  EXPECT_TRUE(channel("bell").isPlaying());
  EXPECT_EQ(VSound::clips().size(), 2u);
}

TEST_F(VSoundTest, AMissingClipIsAnErrorAndMakesNoNode) {
  size_t nodes = scene->nodeCount();
  // The clip has to be found before a node is made, or the failure would leave a node and an entry
  // behind.
  EXPECT_THROW(VSound::Play("nope"), Error);
  EXPECT_EQ(scene->nodeCount(), nodes);
  EXPECT_TRUE(VSound::clips().empty());
}

TEST_F(VSoundTest, TapWithABrokenClipIsLoggedAndTheCallerGoesOn) {
  // Replaces the good file from SetUp before the clip is first used here, with bytes that begin
  // like a WAV file but are not one.
  folder.write("sound/click.wav", "RIFF-not-a-wave");
  EXPECT_NO_THROW(VSound::Tap());
  EXPECT_TRUE(Log::contains("tap sound: "));
  EXPECT_TRUE(VSound::clips().empty());
}

TEST_F(VSoundTest, ASecondSoundForARegisteredClipCannotRegister) {
  VSound::Play("bell");
  VSound* first = VSound::clipsName().at("bell").get();
  Node* twin = scene->createNode("bell twin");
  // The clip is set before the VSound is added, because adding it is what registers it under that
  // clip. The refusal arrives as a log line, not as an exception at this point.
  twin->addComponent<AudioSource>()->setClip(AudioClip::load("sound/bell"));
  twin->addComponent<VSound>();
  EXPECT_TRUE(Log::contains("already has the sound /bell"));
  EXPECT_EQ(VSound::clipsName().at("bell").get(), first);

  scene->destroy(twin);  // its removal leaves the first sound's entries alone
  frames(1);
  EXPECT_EQ(VSound::clips().size(), 1u);
  EXPECT_EQ(VSound::clipsName().at("bell").get(), first);
}

}  // namespace
}  // namespace gb
