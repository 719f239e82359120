/*
 * Runs the share, save, vibration and preference routines on two Java bridges, the desktop Android
 * host and a JVM behind JNI, and compares what each side records. A routine goes through
 * expectSame to onDesktop and onJni, which both hand it to runOn with a freshly built World; the
 * host's records are then written in the JVM side's text form, so that plain lists of strings can
 * be compared. A second fixture calls Share's static bridge methods on the JVM alone and counts
 * the references left open. Bridge, log, display and data folder are shared state, so the fixtures
 * set them up and put them back.
 */
#ifdef GB_HAVE_JNI
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Game.h"
#include "helpers/ScratchFolder.h"
#include "platform/device/BackgroundWork.h"
#include "platform/backend/Png.h"
#include "platform/device/DataFolder.h"
#include "platform/device/Log.h"
#include "platform/java/BridgeAccess.h"
#include "platform/java/DesktopAndroidHost.h"
#include "platform/java/JniTestVm.h"
#include "platform/java/PlayerClass.h"
#include "platform/scene/FrameLoop.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Display.h"
#include "platform/ui/UiSystem.h"
#include "share/Share.h"
#include "share/VSharedPreferences.h"
#include "share/Vibration.h"

namespace gb {
namespace {

// Answers every read-back with an opaque picture of the rounded size.
class FilledDisplay : public Display {
 public:
  Vec2 size() const override { return UiSystem::screenSize(); }
  ScreenPixels readAppPixels(const RectF& source) override { return ScreenPixels::of(readPixels(source)); }
  RgbaImage readPixels(const RectF& source) override {
    // Both edges are rounded before they are subtracted, so the size counts whole pixels between
    // them: edges at 0.4 and 2.6 give 3 - 0 = 3, where rounding the width of 2.2 would give 2.
    RgbaImage image{int(std::lround(source.right()) - std::lround(source.x)),
                    int(std::lround(source.top()) - std::lround(source.y))};
    image.fill({200, 120, 40, 255});
    return image;
  }
};

// The scene that the share routines need: the interface root at scale 1.5, Game with Share and
// its share region, and a plug-in preferences reader.
struct World {
  // runOn has set the bridge by now, so whatever the components ask of Java while they are created
  // reaches the bridge under test.
  World() {
    resetFrameworkServices();
    BackgroundWork::setVirtual(true, 0);  // the picture's encoding is back at the first look
    scene = std::make_unique<Scene>("test");
    loop = std::make_unique<FrameLoop>(*scene);
    Node* game = scene->createNode("Game");
    share = game->addComponent<Share>();
    Game* flow = game->addComponent<Game>();
    Node* canvas = scene->createNode("Canvas");
    canvas->addComponent<Canvas>()->place(UiSystem::screenSize());
    region = scene->createNode("Region", canvas);
    // In canvas units: at the scale of 1.5 the read-back is 600 x 450 pixels, the size that the
    // gallery events name.
    region->setSizeDelta({400, 300});
    flow->shareRect.reset(region);
    prefs = scene->createNode("Prefs")->addComponent<VSharedPreferences>();
  }
  // The loop was built on the scene, so it goes first.
  ~World() {
    loop.reset();
    scene.reset();  // its unload releases the references that the services keep
    resetFrameworkServices();
  }
  // A fixed step keeps runs alike on any machine: three frames are 0.05 s of game time.
  void frames(int n) {
    for (int i = 0; i < n; ++i) loop->frame(1.0 / 60.0);
  }

  std::unique_ptr<Scene> scene;
  std::unique_ptr<FrameLoop> loop;
  // Plain pointers into the scene, good until the destructor unloads it.
  Share* share = nullptr;
  Node* region = nullptr;
  VSharedPreferences* prefs = nullptr;
  std::vector<std::string> results;  // what a routine hands back, as text
};

// What one routine did on one bridge, in the Java doubles' terms.
struct Outcome {
  std::vector<std::string> calls;   // "class.member(parameter types)" on the Android classes
  std::vector<std::string> events;  // intents sent, gallery entries, vibrations
  // runOn fills the log and the results; calls and events are added by onDesktop or onJni, since
  // each side records them in its own way.
  std::vector<std::string> log;
  std::vector<std::string> results;
};

// The separator goes before each part but the first, so an empty list gives an empty string, as a
// call without parameters needs between its brackets.
std::string joined(const std::vector<std::string>& parts, const char* separator) {
  std::string s;
  for (size_t i = 0; i < parts.size(); ++i) s += (i ? separator : "") + parts[i];
  return s;
}

// The desktop host's records in the form the doubles' Recorder writes. java.* classes are the
// JVM's own, which record nothing, and class and field reads run no Java code.
std::vector<std::string> desktopCalls(const DesktopAndroidHost& host) {
  // A record of android.app.Activity, getContentResolver and no argument types becomes
  // "android.app.Activity.getContentResolver()". The rfind from position 0 is a prefix test, so it
  // drops "java.lang.String" but keeps a class that has "java." further in.
  std::vector<std::string> out;
  for (const JavaCallRecord& c : host.calls()) {
    bool runsCode = c.kind == JavaCallRecord::Kind::NewObject || c.kind == JavaCallRecord::Kind::Call ||
                    c.kind == JavaCallRecord::Kind::StaticCall;
    // toString runs for every description the doubles write, so neither side counts it.
    if (runsCode && c.className.rfind("java.", 0) != 0 && c.member != "toString")
      out.push_back(c.className + "." + c.member + "(" + joined(c.argTypes, ", ") + ")");
  }
  return out;
}

// Intents come first, then gallery entries, then vibrations, whatever order they happened in. The
// lists can be compared with the JVM's because each routine here causes one kind of event; one
// that mixed kinds would match only if the JVM grouped them alike.
std::vector<std::string> desktopEvents(const DesktopAndroidHost& host) {
  std::vector<std::string> out;
  for (const SentIntent& i : host.intents()) {
    std::vector<std::string> extras;
    for (auto& [name, value] : i.extras) extras.push_back(name + "=" + value);
    // A share without a chooser has "-" in the title's place, while flags and clip are left out
    // when unset, so a plain text share ends in "|-".
    std::string sent = "sent " + i.action + "|" + i.type + "|" + joined(extras, ";") + "|" + i.chooserTitle.value_or("-");
    if (i.flags) sent += "|flags=" + std::to_string(i.flags);
    if (i.clipUri) sent += "|clip=" + *i.clipUri;
    out.push_back(sent);
  }
  for (const GalleryEntry& g : host.gallery()) {
    // The size comes from decoding the stored file, not from the entry, so the event also shows
    // that a readable picture was written.
    RgbaImage picture = decodeImage(*DataFolder::readFile(g.file), "gallery entry");
    out.push_back("gallery " + g.title + "|" + g.description + "|" + std::to_string(picture.width()) + "x" +
                  std::to_string(picture.height()));
  }
  for (const VibrationRecord& v : host.vibrations()) {
    // Only the two kinds that vibrate carry this prefix: 50 ms with effect set reads "effect
    // vibrate 50", a cancel is plain "cancel".
    std::string effect = v.effect ? "effect " : "";
    switch (v.kind) {
      case VibrationRecord::Kind::OneShot:
        out.push_back(effect + "vibrate " + std::to_string(v.milliseconds));
        break;
      case VibrationRecord::Kind::Pattern: {
        std::vector<std::string> ms;
        for (int64_t m : v.pattern) ms.push_back(std::to_string(m));
        out.push_back(effect + "pattern [" + joined(ms, ", ") + "] repeat " + std::to_string(v.repeat));
        break;
      }
      case VibrationRecord::Kind::Cancel:
        out.push_back("cancel");
        break;
    }
  }
  return out;
}

using Routine = std::function<void(World&)>;

// The share and save routines and the bridges, each run once on the desktop host and once on
// the JNI bridge in a JVM, which must see the same calls in the same order with the same
// argument types, and do the same.
class ShareJniTest : public ::testing::Test {
 protected:
  // Both sides read the same preference but get it by different ways: the desktop host from the
  // properties file in its data folder, the JVM from the putVar call.
  void SetUp() override {
    Log::clear();
    Log::setEcho(false);
    std::filesystem::create_directories(scratch / "data");
    DataFolder::setOverride(scratch / "data");
    Display::install(&display);
    UiSystem::setScreenSize({1620, 2880});
    clip = scratch.write("clips/laugh.wav", "RIFF");
    scratch.write("data/plugin.properties", "ad_mode = quiet\n");
    jni.callStatic("com.qz.mylibrary.Clazz", "putVar", {"ad_mode", "quiet"});
  }
  // The display is a member of this fixture and ends with it, so it must not stay installed for a
  // later test.
  void TearDown() override {
    Display::install(nullptr);
    UiSystem::setScreenSize({1080, 1920});
    DataFolder::setOverride(std::nullopt);
    Log::setEcho(true);
  }

  // Each run has a host of its own, so its records hold this routine's calls alone. prepare comes
  // before the bridge is set, which puts a refusal in place ahead of the first call.
  Outcome onDesktop(const Routine& routine, const std::function<void(DesktopAndroidHost&)>& prepare = {}) {
    AndroidHostConfig config;
    config.dataFolder = scratch / "data";
    config.picturesFolder = scratch / "Pictures";
    config.sdkInt = sdkInt;
    DesktopAndroidHost host(config);
    if (prepare) prepare(host);
    Outcome run = runOn(host, routine);
    run.calls = desktopCalls(host);
    run.events = desktopEvents(host);
    // Counted once runOn has ended the World; while the scene lives, the services may still keep
    // references.
    EXPECT_EQ(host.liveReferences(), 0u) << "desktop";
    return run;
  }

  // The JVM session outlives a run, unlike the desktop host, so the earlier records are cleared
  // before this run sets its API level and refusals.
  Outcome onJni(const Routine& routine, const std::vector<std::string>& refusals = {}) {
    jni.callStatic("org.glimmerbox.Recorder", "clear");
    jni.callStatic("org.glimmerbox.Recorder", "setSdkInt", {int32_t(sdkInt)});
    for (auto& member : refusals) jni.refuse(member);
    Outcome run = runOn(jni.bridge(), routine);
    run.calls = jni.calls();
    run.events = jni.events();
    EXPECT_EQ(jni.bridge().liveReferences(), 0u) << "JNI";
    EXPECT_EQ(jni.reachable(), 0) << "no intent, URI or bitmap is held once the routine is over";
    return run;
  }

  // Common to both sides, so that the bridge is the one thing that differs between the runs.
  Outcome runOn(JavaBridge& bridge, const Routine& routine) {
    Log::clear();
    setJavaBridge(&bridge);
    Outcome run;
    {
      World world;
      routine(world);
      // Copied while the World exists, as its results end with it.
      run.results = world.results;
    }
    // The World's destructor has run by here. It needs the bridge to release the services'
    // references, so clearing the bridge inside the block above would come too early.
    setJavaBridge(nullptr);
    // Read last, so lines that the scene's unload writes are compared as well.
    run.log = Log::lines();
    return run;
  }

  // Same calls, effects, log and results; returns the JNI run for its own checks.
  Outcome expectSame(const Routine& routine) {
    Outcome desktop = onDesktop(routine);
    Outcome jvm = onJni(routine);
    // Expectations rather than assertions: when the calls differ, the events, log and results are
    // still reported beside them.
    EXPECT_EQ(jvm.calls, desktop.calls);
    EXPECT_EQ(jvm.events, desktop.events);
    EXPECT_EQ(jvm.log, desktop.log);
    EXPECT_EQ(jvm.results, desktop.results);
    return jvm;
  }

  test::ScratchFolder scratch;
  FilledDisplay display;
  std::filesystem::path clip;
  // Read at the start of each run, so a test can change it between two calls of expectSame.
  int sdkInt = AndroidHostConfig{}.sdkInt;  // the API level both sides stand for
  test::JniSession jni;
};

TEST_F(ShareJniTest, ShareWithImageSendsTheSameIntentThroughTheChooser) {
  Outcome run = expectSame([](World& w) {
    // The four escaped bytes are one character beyond U+FFFF. Java holds it as two UTF-16 units
    // and JNI's modified UTF-8 writes it in six bytes, so it shows whether the text crosses the
    // bridge unchanged.
    w.share->OnShareTextWithImage("I found it # \xF0\x9F\x91\x8B", "img_1", *w.region);
    // The picture is encoded as background work, so the routine needs frames after the call to
    // pick up the result and send the intent.
    w.frames(3);
  });
  ASSERT_EQ(run.events.size(), 1u);
  const std::string uri = "content://org.glimmerbox.fileprovider/shared/img_1.png";
  EXPECT_EQ(run.events[0], "sent android.intent.action.SEND|image/*|android.intent.extra.STREAM=" + uri +
                               ";android.intent.extra.TEXT=I found it # \xF0\x9F\x91\x8B|Share|flags=1|clip=" + uri);
  EXPECT_TRUE(std::filesystem::exists(scratch / "data" / "shared" / "img_1.png"));
  EXPECT_EQ(run.calls.back(), "android.app.Activity.startActivity(android.content.Intent)");
  EXPECT_EQ(run.log, (std::vector<std::string>{"File exist : True"}));
}

// From API level 29 through MediaStore's insert with the PNG bytes as they are, below it
// through insertImage.
TEST_F(ShareJniTest, SaveInsertsTheSameGalleryEntryAtEitherApiLevel) {
  // The parameter types are part of a recorded call, so a number put through the String overload
  // would not match putNumber.
  const std::string put = "android.content.ContentValues.put(java.lang.String, java.lang.String)";
  const std::string putNumber = "android.content.ContentValues.put(java.lang.String, java.lang.Integer)";
  // The order counts as much as the content: at 29 the entry is inserted, then its stream is
  // opened, and the update comes last, after the values were cleared and filled anew.
  const std::vector<std::pair<int, std::vector<std::string>>> cases = {
      {28,
       {"android.app.Activity.getContentResolver()", "android.graphics.BitmapFactory.decodeByteArray(byte[], int, int)",
        "android.provider.MediaStore$Images$Media.insertImage(android.content.ContentResolver, "
        "android.graphics.Bitmap, java.lang.String, java.lang.String)"}},
      {29,
       {"android.content.ContentValues.<init>()", put, put, put, put, putNumber,
        "android.app.Activity.getContentResolver()",
        "android.content.ContentResolver.insert(android.net.Uri, android.content.ContentValues)",
        "android.content.ContentResolver.openOutputStream(android.net.Uri)", "android.content.ContentValues.clear()",
        putNumber,
        "android.content.ContentResolver.update(android.net.Uri, android.content.ContentValues, java.lang.String, "
        "java.lang.String[])"}},
  };
  for (const auto& [sdk, calls] : cases) {
    SCOPED_TRACE("API level " + std::to_string(sdk));
    sdkInt = sdk;
    Outcome run = expectSame([](World& w) {
      w.share->OnSaveImage("/Glimmerbox/", "img_2024-05-06 07_08_09.png");
      w.frames(3);
    });
    // One expected event serves both levels: the way into the gallery differs, the entry does not.
    EXPECT_EQ(run.events, (std::vector<std::string>{"gallery img_2024-05-06 07_08_09.png|/Glimmerbox/|600x450"}));
    EXPECT_EQ(run.calls, calls);
  }
}

TEST_F(ShareJniTest, TextAndAudioSharesSendTheSameIntentsWithoutAChooser) {
  const std::string sharedClip = "content://org.glimmerbox.fileprovider/shared/laugh.wav";
  Outcome run = expectSame([this](World& w) {
    w.share->OnShareSimpleText("just words");
    w.share->OnShareTextWithAudio("listen", clip.string());
    // No such file exists, so this share goes out with its text alone, without stream, flags or
    // clip. It still writes its log line, while the simple text share writes none, hence two lines
    // for three shares.
    w.share->OnShareTextWithAudio("listen again", (scratch / "clips/none.wav").string());
    w.frames(1);
  });
  EXPECT_EQ(run.events,
            (std::vector<std::string>{
                "sent android.intent.action.SEND|image/*|android.intent.extra.TEXT=just words|-",
                "sent android.intent.action.SEND|audio/*|android.intent.extra.STREAM=" + sharedClip +
                    ";android.intent.extra.TEXT=listen|-|flags=1|clip=" + sharedClip,
                "sent android.intent.action.SEND|audio/*|android.intent.extra.TEXT=listen again|-",
            }));
  EXPECT_EQ(run.log, (std::vector<std::string>{"File exist : True", "File exist : False"}));
}

TEST_F(ShareJniTest, VibrationAndPluginPreferencesMakeTheSameCalls) {
  Outcome run = expectSame([](World& w) {
    Vibration::Vibrate();
    Vibration::Vibrate(int64_t(50));
    // The times alternate between pause and buzz, beginning with a pause: no wait, 100 ms on, 50
    // ms off, 100 ms on, 250 ms in all. The -1 means that it does not repeat.
    Vibration::Vibrate({0, 100, 50, 100}, -1);
    Vibration::Cancel();
    w.prefs->init();
    // value_or turns an absent value into a word, so that the list of results can tell it from an
    // empty text.
    w.results.push_back(w.prefs->getPreferences("ad_mode").value_or("null"));
    w.results.push_back(w.prefs->getPreferences("missing").value_or("null"));
  });
  EXPECT_EQ(run.events, (std::vector<std::string>{"effect vibrate 200", "effect vibrate 50",
                                                  "effect pattern [0, 100, 50, 100] repeat -1", "cancel"}));
  EXPECT_EQ(run.results, (std::vector<std::string>{"quiet", ""}));
  EXPECT_EQ(run.calls.front(), "android.app.Activity.getSystemService(java.lang.String)");
}

TEST_F(ShareJniTest, ARefusedCallEndsTheRoutineWithOneLogLineAndLeavesNothingOpen) {
  auto share = [](World& w) {
    w.share->OnShareTextWithImage("text", "refused", *w.region);
    w.frames(3);
  };
  // expectSame takes no refusals, so the two runs are started here. The chooser comes after the
  // picture file was checked, so the routine fails midway; onDesktop and onJni check that no
  // reference stays open.
  Outcome desktop =
      onDesktop(share, [](DesktopAndroidHost& h) { h.refuse("android.content.Intent", "createChooser"); });
  Outcome jvm = onJni(share, {"android.content.Intent.createChooser"});
  // Only the calls are compared across the sides; the events and the wording of the log are
  // checked on the JVM run.
  EXPECT_EQ(jvm.calls, desktop.calls);
  EXPECT_TRUE(jvm.events.empty());
  ASSERT_EQ(jvm.log.size(), 2u);
  EXPECT_EQ(jvm.log[0], "File exist : True");
  EXPECT_NE(
      jvm.log[1].find("threw java.lang.SecurityException: refused: android.content.Intent.createChooser"),
      std::string::npos)
      << jvm.log[1];
}

// Share's gallery and activity bridges called directly on the JVM.
class ShareJniBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::clear();
    Log::setEcho(false);
    resetFrameworkServices();
    scene = std::make_unique<Scene>("test");
    setJavaBridge(&jni.bridge());
  }
  // The scene unloads while the bridge is still set, because that releases the activity Share
  // caches. The count is asked of the session's own bridge, which lives on after it stops being
  // the current one.
  void TearDown() override {
    scene.reset();
    resetFrameworkServices();
    setJavaBridge(nullptr);
    EXPECT_EQ(jni.bridge().liveReferences(), 0u) << "the scene's unload releases the cached activity";
    Log::setEcho(true);
  }

  test::JniSession jni;
  std::unique_ptr<Scene> scene;
};

TEST_F(ShareJniBridgeTest, ActivityIsReadOnceAndKeptWhenThePlayerMovesOn) {
  JavaBridge& java = jni.bridge();
  JObject first = Share::Activity();
  jni.callStatic(kPlayerClass, "replaceCurrentActivity");
  // Compared through the bridge because two JNI references to one object need not be equal as
  // handles.
  EXPECT_TRUE(java.isSameObject(Share::Activity(), first));
  // Read from the player's field, past Share: had the activity not been replaced, the check above
  // would hold even without a cache.
  LocalRef player = java.findClass(kPlayerClass);
  LocalRef now = java.getStaticObject(player.get(), "currentActivity", "android.app.Activity");
  EXPECT_FALSE(java.isSameObject(now.get(), first)) << "the player did move on";
  // Two calls of Activity() leave one global reference, the cached one.
  EXPECT_EQ(jni.bridge().liveGlobalReferences(), 1u);
}

TEST_F(ShareJniBridgeTest, GalleryInsertionReleasesItsHandlesAlsoWhenACallIsRefused) {
  RgbaImage picture{3, 2};
  picture.fill({255, 200, 0, 255});
  const std::vector<std::pair<int, std::vector<std::string>>> cases = {
      {28,
       {"android.app.Activity.getContentResolver", "android.graphics.BitmapFactory.decodeByteArray",
        "android.provider.MediaStore$Images$Media.insertImage"}},
      {29,
       {"android.app.Activity.getContentResolver", "android.content.ContentResolver.insert",
        "android.content.ContentResolver.openOutputStream", "android.content.ContentResolver.update"}},
  };
  for (const auto& [sdk, members] : cases) {
    SCOPED_TRACE("API level " + std::to_string(sdk));
    jni.callStatic("org.glimmerbox.Recorder", "clear");
    jni.callStatic("org.glimmerbox.Recorder", "setSdkInt", {int32_t(sdk)});
    // A save without refusals comes first. It also caches the activity, which is the one reference
    // that the counts below allow.
    auto uri = Share::SaveImageToGallery(picture, "img_2024-05-06 07_08_09.png", "/Glimmerbox/");
    // An absent result becomes an empty string, in which the prefix is not found at 0, so it fails
    // here too.
    EXPECT_EQ(uri.value_or("").rfind("content://media/external/images/media/", 0), 0u);
    EXPECT_EQ(jni.events(), (std::vector<std::string>{"gallery img_2024-05-06 07_08_09.png|/Glimmerbox/|3x2"}));
    // Refusing each member in turn stops the insertion at a different step, so the release of
    // handles is checked from each of them.
    for (const std::string& member : members) {
      SCOPED_TRACE(member);
      jni.callStatic("org.glimmerbox.Recorder", "clear");
      jni.callStatic("org.glimmerbox.Recorder", "setSdkInt", {int32_t(sdk)});
      jni.refuse(member);
      try {
        Share::SaveImageToGallery(picture, "t", "d");
        ADD_FAILURE() << "no JavaError";
      } catch (const JavaError& e) {
        EXPECT_EQ(e.reason(), JavaError::Reason::Threw);
        EXPECT_NE(std::string(e.what()).find("java.lang.SecurityException: refused: " + member), std::string::npos)
            << e.what();
      }
      EXPECT_EQ(jni.bridge().liveReferences(), 1u) << "only the cached activity";
      EXPECT_EQ(jni.reachable(), 0) << "nothing of a refused insertion is held";
      EXPECT_TRUE(jni.events().empty());
      auto calls = jni.calls();
      // A refused insert can be among the calls without having made an entry, so that case is
      // excluded. At 29, refusing openOutputStream or update makes this true and the last call
      // must be a delete; in the other cases it is false and the last call must not be one.
      bool inserted = std::find(calls.begin(), calls.end(),
                                "android.content.ContentResolver.insert(android.net.Uri, android.content.ContentValues)") !=
                          calls.end() &&
                      member != "android.content.ContentResolver.insert";
      EXPECT_EQ(calls.back().rfind("android.content.ContentResolver.delete", 0) == 0, inserted)
          << "an entry made before the refusal is removed again";
    }
  }
}

TEST_F(ShareJniBridgeTest, BitmapIsDecodedOnTheJavaSideFromPngBytes) {
  RgbaImage picture{5, 4};
  picture.fill({255, 0, 0, 255});
  // One blue corner in a red picture shows the row order: a picture turned upside down would have
  // red at (0, 0).
  picture.setPixel(0, 0, {0, 0, 255, 255});  // rows from the top, as Java counts them
  JavaBridge& java = jni.bridge();
  LocalRef bitmap = Share::Texture2DToAndroidBitmap(picture);
  ASSERT_FALSE(bitmap.isNull());
  EXPECT_EQ(java.callInt(bitmap.get(), "getWidth"), 5);
  EXPECT_EQ(java.callInt(bitmap.get(), "getHeight"), 4);
  // Java packs a pixel as alpha, red, green, blue, so opaque blue is 0xFF0000FF and opaque red
  // 0xFFFF0000. The cast is there because such a value is negative as a signed int.
  EXPECT_EQ(uint32_t(java.callInt(bitmap.get(), "getPixel", {int32_t(0), int32_t(0)})), 0xFF0000FFu);
  EXPECT_EQ(uint32_t(java.callInt(bitmap.get(), "getPixel", {int32_t(4), int32_t(3)})), 0xFFFF0000u);
}

}  // namespace
}  // namespace gb
#endif
