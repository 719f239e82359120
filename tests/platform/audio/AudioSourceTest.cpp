/*
 * Checks AudioSource components through the shared Mixer: loading from scene text, playing,
 * disabling, destroying, and a clip path that leads nowhere. The fixture writes a clip of 1000
 * samples at 0.8 into a scratch folder and points ResourceStore at it, so "sound/hum" resolves
 * there. Sound levels are read from the mixer's output, and mixing also moves the playing clips
 * forward.
 */
#include "platform/audio/AudioSource.h"

#include <gtest/gtest.h>

#include <string>

#include "helpers/SceneFixture.h"
#include "helpers/ScratchFolder.h"
#include "platform/audio/Wav.h"
#include "platform/scene/SceneLoader.h"
#include "platform/store/ResourceStore.h"

namespace gb {
namespace {

class AudioSourceTest : public test::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    auto wav = encodeWav(std::vector<float>(1000, 0.8f), 44100);
    dir.write("sound/hum.wav", std::string(wav.begin(), wav.end()));
    ResourceStore::setOverride(dir.path());
    // The mixer outlives a single test, so channel counts are compared with this one rather than
    // with zero.
    channelsBefore = Mixer::shared().channelCount();
  }
  void TearDown() override {
    ResourceStore::setOverride(std::nullopt);
    SceneFixture::TearDown();
  }
  float mixOne() {  // the last of enough frames for fades and glides to settle
    float v[kFadeFrames + 8];
    Mixer::shared().mix(v, std::size(v));
    return v[std::size(v) - 1];
  }
  test::ScratchFolder dir;
  size_t channelsBefore = 0;
};

TEST_F(AudioSourceTest, SceneFieldsReachTheChannelAndPlayOnAwakePlays) {
  auto s = SceneLoader::loadText(R"({"name": "t", "nodes": [
      {"name": "Hum", "components": [{"type": "AudioSource", "clip": "sound/hum", "volume": 0.5, "loop": true}]},
      {"name": "Quiet", "components": [{"type": "AudioSource", "clip": "sound/hum", "playOnAwake": false, "mute": true}]}
    ]})",
                                 "t.json");
  auto* hum = s->find("/Hum")->getComponent<AudioSource>();
  auto* quiet = s->find("/Quiet")->getComponent<AudioSource>();
  ASSERT_TRUE(hum && quiet);
  EXPECT_EQ(Mixer::shared().channelCount(), channelsBefore + 2);
  EXPECT_EQ(hum->clip()->name(), "hum");
  EXPECT_TRUE(hum->isPlaying());
  EXPECT_FALSE(quiet->isPlaying());
  // The clip's 0.8 at volume 0.5; the other source is not playing yet.
  EXPECT_FLOAT_EQ(mixOne(), 0.4f);

  quiet->play();  // muted: it plays without being heard
  EXPECT_TRUE(quiet->isPlaying());
  EXPECT_FLOAT_EQ(mixOne(), 0.4f);
  quiet->setMute(false);
  quiet->setVolume(0.25f);
  // 0.4 from the first source plus 0.8 * 0.25 = 0.2 from this one. It does not loop, so its 1000
  // samples must outlast both mixOne() calls since play().
  EXPECT_FLOAT_EQ(mixOne(), 0.6f);
  float last[4];
  quiet->latestOutput(last, 4);
  EXPECT_FLOAT_EQ(last[3], 0.2f);

  // Saving the field gives the resource path that a scene file needs, not the clip's name, "hum".
  EXPECT_EQ(AudioSource::staticType().field("clip")->save(static_cast<Component*>(hum)).asString(),
            "sound/hum");
}

TEST_F(AudioSourceTest, DisablingStopsAndDestroyingRemovesTheChannel) {
  Node* n = scene->createNode("Sfx");
  auto* src = n->addComponent<AudioSource>();
  src->setClip(AudioClip::load("sound/hum"));
  src->play();
  EXPECT_TRUE(src->isPlaying());
  n->setActive(false);
  EXPECT_FALSE(src->isPlaying());
  src->play();  // a disabled source does not play
  EXPECT_FALSE(src->isPlaying());
  EXPECT_TRUE(Log::contains("/Sfx is disabled"));

  n->setActive(true);
  // Disabling stopped the sound but kept the channel; it goes when the node is destroyed.
  EXPECT_EQ(Mixer::shared().channelCount(), channelsBefore + 1);
  scene->destroy(n);
  // The count is read after a frame has run, which leaves room for a removal that waits for the
  // frame.
  frames(1);
  EXPECT_EQ(Mixer::shared().channelCount(), channelsBefore);
}

TEST_F(AudioSourceTest, MissingClipPathStopsTheLoadWithItsName) {
  try {
    SceneLoader::loadText(R"({"name": "t", "nodes": [
        {"name": "Hum", "components": [{"type": "AudioSource", "clip": "sound/absent"}]}]})",
                          "t.json");
    FAIL() << "loaded a scene with a missing clip";
  } catch (const Error& e) {
    std::string m = e.what();
    EXPECT_NE(m.find("sound/absent"), std::string::npos) << m;
    // The message has to name the node as well as the path, so that the faulty entry can be found
    // in the scene.
    EXPECT_NE(m.find("/Hum"), std::string::npos) << m;
  }
  // The failed load must not leave a channel behind.
  EXPECT_EQ(Mixer::shared().channelCount(), channelsBefore);
}

}  // namespace
}  // namespace gb
