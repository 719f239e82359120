/*
 * Drives Share from a request to the picture, intent or gallery entry it leaves, on a desktop host
 * that records Java calls. A request starts a routine and frames() moves it on, so the tests count
 * frames before they look at pixel reads, files, intents and the log. ShareTest answers pixel
 * reads with a plain fake, ShareDrawnTest swaps in a drawing backend, and the ShareBridgeTest
 * suites call Share's static functions directly. Screen size, installed display, editor run and
 * share sheet are global state, so a test that changes them has to put them back.
 */
#include <gtest/gtest.h>
#include <malloc.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Game.h"
#include "platform/device/Application.h"
#include "platform/device/Log.h"
#include "platform/backend/Png.h"
#include "platform/backend/headless/HeadlessDisplay.h"
#include "platform/device/DataFolder.h"
#include "platform/device/Permission.h"
#include "platform/rx/Routine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Display.h"
#include "platform/ui/Image.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ScreenOverlay.h"
#include "platform/ui/UiSystem.h"
#include "share/HostSceneFixture.h"
#include "share/Share.h"
#include "uifx/VToast.h"
#include "platform/ui/Text.h"

namespace gb {
namespace {

// Records what was read back and answers with an opaque picture of the rounded size.
class RecordingDisplay : public Display {
 public:
  Vec2 size() const override { return UiSystem::screenSize(); }
  // Goes through readPixels, so a read of the app's own layers and a read of the screen both land
  // in reads, and an empty reads means that neither took place.
  ScreenPixels readAppPixels(const RectF& source) override { return ScreenPixels::of(readPixels(source)); }
  RgbaImage readPixels(const RectF& source) override {
    reads.push_back(source);
    // The edges are rounded first and subtracted afterwards, so the answer can be wider than the
    // request: x 481.2 and width 333.6 give 815 - 481 = 334 columns. The PNG of that case must
    // still be 333 wide.
    RgbaImage image{int(std::lround(source.right()) - std::lround(source.x)),
                    int(std::lround(source.top()) - std::lround(source.y))};
    image.fill({200, 120, 40, 255});
    return image;
  }
  std::vector<RectF> reads;
};

// Turns a recorded call into one line of text, so that a whole sequence can be compared with a
// list and a mismatch is readable. Only the types of the arguments go in, not their values; the
// tests check values on the sent intents and the gallery entries.
std::string callLine(const JavaCallRecord& c) {
  // Indexed by the number of the call's kind, so the words must stay in the order of the
  // enumerators of JavaCallRecord::Kind.
  static const char* const kinds[] = {"class", "new", "call", "static", "field"};
  std::string line = std::string(kinds[int(c.kind)]) + " " + c.className;
  if (!c.member.empty()) line += "." + c.member;
  // Class lookups and static field reads take no arguments and end without parentheses. The other
  // kinds get them even when the list is empty, as in "call java.io.File.exists()".
  if (c.kind == JavaCallRecord::Kind::FindClass || c.kind == JavaCallRecord::Kind::StaticField) return line;
  line += "(";
  for (size_t i = 0; i < c.argTypes.size(); ++i) line += (i ? ", " : "") + c.argTypes[i];
  return line + ")";
}

// The pieces below are joined by concat into the full call sequence of a share. The order within a
// piece counts, and the argument types pin down the overload: the text goes through the putExtra
// that takes two strings.
const std::vector<std::string> kIntentStart = {
    "new android.content.Intent.<init>()",
    "class android.content.Intent",
    "field android.content.Intent.ACTION_SEND",
    "call android.content.Intent.setAction(java.lang.String)",
    "call android.content.Intent.setType(java.lang.String)",
    "field android.content.Intent.EXTRA_TEXT",
    "call android.content.Intent.putExtra(java.lang.String, java.lang.String)",
};
// The steps for a share with a file, up to the question whether the file exists. The content
// address is made before that question, so a missing file goes through all of these lines too and
// only kAttach is left out.
const std::vector<std::string> kStream = {
    "new java.io.File.<init>(java.lang.String)",
    "class androidx.core.content.FileProvider",
    "class org.glimmerbox.GlimmerPlayer",
    "field org.glimmerbox.GlimmerPlayer.currentActivity",
    "static androidx.core.content.FileProvider.getUriForFile(android.content.Context, java.lang.String, java.io.File)",
    "call java.io.File.exists()",
};
// Follows kStream only when the file exists. The address goes in twice, as the stream extra and as
// clip data, and the read flag is what lets the receiving app open it.
const std::vector<std::string> kAttach = {
    "field android.content.Intent.EXTRA_STREAM",
    "call android.content.Intent.putExtra(java.lang.String, android.os.Parcelable)",
    "field android.content.Intent.FLAG_GRANT_READ_URI_PERMISSION",
    "call android.content.Intent.addFlags(int)",
    "class android.content.ClipData",
    "static android.content.ClipData.newRawUri(java.lang.CharSequence, android.net.Uri)",
    "call android.content.Intent.setClipData(android.content.ClipData)",
};
// The activity is looked up anew to start the intent, even when kStream has just read it. The
// shares hold no activity between calls, unlike the gallery save, which keeps one cached.
const std::vector<std::string> kFreshActivity = {
    "class org.glimmerbox.GlimmerPlayer",
    "field org.glimmerbox.GlimmerPlayer.currentActivity",
};
// Present in the picture share alone; the text and audio shares start the bare intent.
const std::vector<std::string> kChooser = {
    "static android.content.Intent.createChooser(android.content.Intent, java.lang.CharSequence)",
};
const std::vector<std::string> kStart = {"call android.app.Activity.startActivity(android.content.Intent)"};

std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// A scene with the interface root, a Game carrying Share and its region, on the desktop host.
class ShareTest : public test::HostSceneFixture {
 protected:
  void SetUp() override {
    HostSceneFixture::SetUp();
    // The fake is a member of the fixture, so it outlives every frame that a test runs.
    // ShareDrawnTest uninstalls it again before it brings its own display.
    Display::install(&display);
    // The canvas does not exist yet, so this sets the screen size alone. 1620 / 1080 and 2880 /
    // 1920 are both 1.5, which keeps the scale the same on either axis.
    useScreen({1620, 2880});  // root scale 1.5

    Node* game = scene->createNode("Game");
    share = game->addComponent<Share>();
    Game* flow = game->addComponent<Game>();
    canvas = scene->createNode("Canvas");
    canvas->addComponent<Canvas>();
    region = scene->createNode("Region", canvas);
    // OnSaveImage is given no region, unlike OnShareTextWithImage; the save finds it through the
    // Game component on the same node.
    flow->shareRect.reset(region);
  }
  // The base fixture is taken down while the fake display is still installed. What follows is
  // global and would otherwise carry over into the next test of the process.
  void TearDown() override {
    HostSceneFixture::TearDown();
    Share::setEditorRun(false);
    Display::install(nullptr);
    UiSystem::setScreenSize({1080, 1920});
  }
  void useScreen(Vec2 size) {
    UiSystem::setScreenSize(size);
    // SetUp calls this once before it has made the canvas, hence the check. Later calls have to
    // place the canvas again, because placeRegion reads the root scale from it.
    if (canvas) canvas->getComponent<Canvas>()->place(size);
  }
  // Puts the region's pivot at a screen point, with the given size and local scale.
  void placeRegion(Vec2 size, Vec2 pivotOnScreen, Vec3 scale = {1, 1, 1}) {
    // Call useScreen first: both the scale and the centre belong to the current screen. On 1620 x
    // 2880 the scale is 1.5 and the centre (810, 1440), so the screen point (540, 960) becomes the
    // anchored position (-180, -320).
    float s = canvas->localScale().x;
    Vec2 centre = UiSystem::screenSize() * 0.5f;
    region->setSizeDelta(size);
    region->setAnchoredPosition({(pivotOnScreen.x - centre.x) / s, (pivotOnScreen.y - centre.y) / s});
    region->setLocalScale(scale);
  }
  std::vector<std::string> calls() const {
    std::vector<std::string> lines;
    for (auto& c : host->calls()) lines.push_back(callLine(c));
    return lines;
  }
  std::filesystem::path sharedFile(const std::string& name) const {
    return dataFolder() / "shared" / (name + ".png");
  }
  RgbaImage readPng(const std::filesystem::path& file) const {
    auto bytes = DataFolder::readFile(file);
    // A helper that returns a value cannot use gtest's ASSERT macros, so a missing file throws,
    // which gtest reports as a failure of the running test.
    if (!bytes) throw Error("no file " + file.string());
    return decodeImage(*bytes, file.string());
  }

  RecordingDisplay display;
  Share* share = nullptr;
  Node* canvas = nullptr;
  Node* region = nullptr;
};

// The size in pixels is the region's size times its x-scale times the root scale, on both axes. In
// the second case 100 x 50 becomes 100 * 2 * 1.5 = 300 by 50 * 2 * 1.5 = 150, although the y-scale
// is 1. The rectangle is centred on the pivot: 810 - 150 = 660 and 1440 - 75 = 1365.
TEST_F(ShareTest, CaptureSizeAndSourceRectangleFollowTheRootAndRegionXScale) {
  struct Case {
    const char* what;
    Vec2 screen, size, pivot;
    Vec3 scale;
    int width, height;
    RectF source;
  };
  // In the last case 1296 / 1080 gives a root scale of 1.2, so 278 units are 333.6 pixels. The
  // source rectangle keeps the fraction while the PNG drops it.
  const Case cases[] = {
      {"root scale 1.5", {1620, 2880}, {400, 300}, {540, 960}, {1, 1, 1}, 600, 450, {240, 735, 600, 450}},
      {"region scale (2, 1): x-scale on both axes",
       {1620, 2880},
       {100, 50},
       {810, 1440},
       {2, 1, 1},
       300,
       150,
       {660, 1365, 300, 150}},
      {"333.6 pixels truncate to 333",
       {1296, 2304},
       {278, 100},
       {648, 1152},
       {1, 1, 1},
       333,
       120,
       {648 - 166.8f, 1092, 333.6f, 120}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    display.reads.clear();
    useScreen(c.screen);
    placeRegion(c.size, c.pivot, c.scale);
    const std::string name = "geometry-" + std::to_string(&c - cases);  // one name a share, as the app names them
    share->OnShareTextWithImage("text", name, *region);
    // Three frames take a share to its end: the request's own frame passes, the second reads the
    // pixels, the third writes the PNG and sends the intent.
    frames(3);
    // Stops the test here on a wrong count, because the next line indexes the list.
    ASSERT_EQ(display.reads.size(), 1u);
    const RectF& r = display.reads[0];
    EXPECT_FLOAT_EQ(r.x, c.source.x);
    EXPECT_FLOAT_EQ(r.y, c.source.y);
    EXPECT_FLOAT_EQ(r.width, c.source.width);
    EXPECT_FLOAT_EQ(r.height, c.source.height);
    RgbaImage png = readPng(sharedFile(name));
    EXPECT_EQ(png.width(), c.width);
    EXPECT_EQ(png.height(), c.height);
  }
}

TEST_F(ShareTest, ShareReadsAtTheEndOfTheNextFrameAndSendsOneFrameLater) {
  placeRegion({400, 300}, {540, 960});
  share->OnShareTextWithImage("I found it #", "img_1", *region);
  frames(1);
  EXPECT_TRUE(display.reads.empty()) << "the request's own frame is let pass";
  frames(1);
  EXPECT_EQ(display.reads.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(sharedFile("img_1"))) << "nothing is encoded in the frame of the read";
  // The Java side is left alone until the picture is on disk, so a failed read or encoding would
  // come before the first call.
  EXPECT_TRUE(host->calls().empty());
  frames(1);
  EXPECT_TRUE(std::filesystem::exists(sharedFile("img_1")));

  // The full sequence of a picture share: file attached, activity read again, chooser made,
  // chooser started.
  EXPECT_EQ(calls(), concat({kIntentStart, kStream, kAttach, kFreshActivity, kChooser, kStart}));
  ASSERT_EQ(host->intents().size(), 1u);
  const SentIntent& sent = host->intents()[0];
  EXPECT_EQ(sent.action, "android.intent.action.SEND");
  EXPECT_EQ(sent.type, "image/*");
  EXPECT_EQ(sent.chooserTitle, "Share");
  EXPECT_EQ(sent.extras.at("android.intent.extra.TEXT"), "I found it #");
  EXPECT_EQ(sent.extras.at("android.intent.extra.STREAM"), "content://org.glimmerbox.fileprovider/shared/img_1.png");
  EXPECT_EQ(sent.clipUri, sent.extras.at("android.intent.extra.STREAM"));
  EXPECT_EQ(sent.flags, 1) << "FLAG_GRANT_READ_URI_PERMISSION";
  EXPECT_TRUE(Log::contains("File exist : True"));
  // Unlike a save, a share leaves not even a cached activity behind, so the count goes down to
  // zero and not to one.
  EXPECT_EQ(host->liveReferences(), 0u) << "every handle of the routine is released";
}

// The fixture checks every call against the real API at the host's level as the test ends.
TEST_F(ShareTest, ShareWorksOnAPhoneOfTheMinimumApiLevel) {
  useSdk(24);
  placeRegion({400, 300}, {540, 960});
  share->OnShareTextWithImage("I found it #", "img_1", *region);
  share->OnShareSimpleText("just words");
  frames(3);
  // The text share needs one frame and the picture share three, so the text is sent first although
  // it was requested second. That is why the picture is looked for at index 1 below.
  ASSERT_EQ(host->intents().size(), 2u);
  EXPECT_EQ(host->intents()[1].extras.at("android.intent.extra.STREAM"),
            "content://org.glimmerbox.fileprovider/shared/img_1.png");
}

// Two routines run side by side under one file name. Each makes its own read, and the intents keep
// the order of the requests.
TEST_F(ShareTest, TwoSharesInOneFrameOfTheSameNameCaptureTwiceIntoTwoFiles) {
  placeRegion({400, 300}, {540, 960});
  share->OnShareTextWithImage("first", "same", *region);
  share->OnShareTextWithImage("second", "same", *region);
  frames(3);
  EXPECT_EQ(display.reads.size(), 2u);
  ASSERT_EQ(host->intents().size(), 2u);
  EXPECT_EQ(host->intents()[0].extras.at("android.intent.extra.TEXT"), "first");
  EXPECT_EQ(host->intents()[1].extras.at("android.intent.extra.TEXT"), "second");
  // The first file may still be read by the app it went to when the second is written.
  EXPECT_NE(host->intents()[0].extras.at("android.intent.extra.STREAM"),
            host->intents()[1].extras.at("android.intent.extra.STREAM"));
  int pngs = 0;
  // Adds one for each entry that ends in .png, so another kind of file in the folder would not
  // disturb the count.
  for (auto& e : std::filesystem::directory_iterator(dataFolder() / "shared")) pngs += e.path().extension() == ".png";
  EXPECT_EQ(pngs, 2);
}

// The calls of a save at an API level: from 29 the PNG goes into MediaStore as it is, hidden until
// it is written; below 29 insertImage makes the entry.
std::vector<std::string> saveCalls(int sdk) {
  // Both sequences begin with this pair of lines twice, because the API level is asked for in two
  // places during one save.
  const std::vector<std::string> level = {"class android.os.Build$VERSION", "field android.os.Build$VERSION.SDK_INT"};
  const std::vector<std::string> activity = {"class org.glimmerbox.GlimmerPlayer",
                                             "field org.glimmerbox.GlimmerPlayer.currentActivity",
                                             "call android.app.Activity.getContentResolver()"};
  // The column names are read from the Java class as fields, so each one shows up as a call of its
  // own ahead of the put that uses it. IS_PENDING appears twice, once before the insert and once
  // before the update that follows the write.
  const std::string column = "field android.provider.MediaStore$Images$ImageColumns.";
  const std::string put = "call android.content.ContentValues.put(java.lang.String, java.lang.String)";
  const std::string putNumber = "call android.content.ContentValues.put(java.lang.String, java.lang.Integer)";
  const std::vector<std::pair<int, std::vector<std::string>>> cases = {
      {28, concat({level, level,  // the routine's and the gallery's own
                   {"class android.provider.MediaStore$Images$Media"},
                   activity,
                   {"class android.graphics.BitmapFactory",
                    "static android.graphics.BitmapFactory.decodeByteArray(byte[], int, int)",
                    "static android.provider.MediaStore$Images$Media.insertImage(android.content.ContentResolver, "
                    "android.graphics.Bitmap, java.lang.String, java.lang.String)"}})},
      {29, concat({level, level,
                   {"class android.provider.MediaStore$Images$ImageColumns", "class java.lang.Integer",
                    "class android.os.Environment", "field android.os.Environment.DIRECTORY_PICTURES",
                    "new android.content.ContentValues.<init>()", column + "DISPLAY_NAME", put, column + "MIME_TYPE",
                    put, column + "RELATIVE_PATH", put, column + "DESCRIPTION", put,
                    "static java.lang.Integer.valueOf(int)", column + "IS_PENDING", putNumber,
                    "class android.provider.MediaStore$Images$Media",
                    "field android.provider.MediaStore$Images$Media.EXTERNAL_CONTENT_URI"},
                   activity,
                   {"call android.content.ContentResolver.insert(android.net.Uri, android.content.ContentValues)",
                    "call android.content.ContentResolver.openOutputStream(android.net.Uri)",
                    "call java.io.OutputStream.write(byte[])", "call java.io.OutputStream.close()",
                    "call android.content.ContentValues.clear()", "static java.lang.Integer.valueOf(int)",
                    column + "IS_PENDING", putNumber,
                    "call android.content.ContentResolver.update(android.net.Uri, android.content.ContentValues, "
                    "java.lang.String, java.lang.String[])",
                    "call android.net.Uri.toString()"}})},
  };
  for (const auto& [level, expected] : cases)
    if (level == sdk) return expected;
  // Another level has no list. The empty result makes the comparison in the test fail, since a
  // save does make calls; add a case here before adding a level to the suite.
  return {};
}

class ShareSaveTest : public ShareTest, public ::testing::WithParamInterface<int> {};

// Runs the whole save once for each way into the gallery. The expected calls differ by level, but
// the entry, its size and the handles left over must be the same.
TEST_P(ShareSaveTest, InsertsOneGalleryEntryWithTitleAndDescriptionAsGivenAndWritesNoFile) {
  {
    const int sdk = GetParam();
    const std::vector<std::string> expected = saveCalls(sdk);
    useSdk(sdk);
    placeRegion({400, 300}, {540, 960});
    share->OnSaveImage("/Glimmerbox/", "img_2024-05-06 07_08_09.png");
    frames(3);
    EXPECT_EQ(calls(), expected);
    ASSERT_EQ(host->gallery().size(), 1u);
    EXPECT_EQ(host->gallery()[0].title, "img_2024-05-06 07_08_09.png");
    EXPECT_EQ(host->gallery()[0].description, "/Glimmerbox/");
    // The folder comes from the path handed to OnSaveImage, which also serves unchanged, slashes
    // included, as the description.
    EXPECT_EQ(host->gallery()[0].file.parent_path().filename(), "Glimmerbox");
    RgbaImage saved = decodeImage(*DataFolder::readFile(host->gallery()[0].file), "gallery entry");
    EXPECT_EQ(saved.width(), 600);
    EXPECT_EQ(saved.height(), 450);
    EXPECT_TRUE(host->intents().empty());
    // A share puts its PNG under the data folder first; a save hands the bytes straight to the
    // gallery and must leave that folder empty.
    EXPECT_TRUE(std::filesystem::is_empty(dataFolder()));
    EXPECT_EQ(host->liveGlobalReferences(), 1u) << "only the cached activity stays";
    // This count includes the global references, so one here and one above together mean that no
    // local handle is left.
    EXPECT_EQ(host->liveReferences(), 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(ApiLevels, ShareSaveTest, ::testing::Values(28, 29));

// Below API level 29 the save asks for the storage permission once, and a refusal saves nothing
// and says why; from 29 on nothing is asked.
struct StorageCase {
  // One row holds an API level, the answer the user gives, and what two saves in a row must add up
  // to: how often the question came and how many pictures were kept.
  int sdk;
  Permission::Mode mode;
  int asked;
  size_t entries;
};
class ShareStorageTest : public ShareTest, public ::testing::WithParamInterface<StorageCase> {};

TEST_P(ShareStorageTest, SaveBelowApiLevel29AsksForTheStoragePermissionOnce) {
  const StorageCase& c = GetParam();
  useSdk(c.sdk);
  Permission::setMode(c.mode);
  placeRegion({400, 300}, {540, 960});
  share->OnSaveImage("/Glimmerbox/", "first.png");
  frames(5);
  // The second save shows whether the first answer is remembered. After a grant it goes through
  // without a question, giving 1 question and 2 entries; after a refusal it asks again, giving 2
  // questions and 0 entries.
  share->OnSaveImage("/Glimmerbox/", "second.png");
  frames(5);
  EXPECT_EQ(Permission::timesAsked(Permission::Kind::WriteStorage), c.asked);
  EXPECT_EQ(Permission::timesAsked(Permission::Kind::RecordAudio), 0);
  EXPECT_EQ(host->gallery().size(), c.entries);
  // Compares two truths: the line must be in the log when nothing was saved and must be missing
  // when the pictures were saved. At level 29 the refusing mode makes no difference, since the
  // question never comes.
  EXPECT_EQ(Log::contains("permission to write the pictures folder was refused"), c.entries == 0);
}

INSTANTIATE_TEST_SUITE_P(ApiLevelsAndAnswers, ShareStorageTest,
                         ::testing::Values(StorageCase{28, Permission::Mode::AskGrant, 1, 2},
                                           StorageCase{28, Permission::Mode::AskDeny, 2, 0},
                                           StorageCase{29, Permission::Mode::AskDeny, 0, 2}));

// Needs no pixels and no file, so a single frame is enough to send it.
TEST_F(ShareTest, TextOnlyShareSendsTheImageTypeWithTextAloneAndNoChooser) {
  share->OnShareSimpleText("just words");
  frames(1);
  EXPECT_EQ(calls(), concat({kIntentStart, kFreshActivity, kStart}));
  ASSERT_EQ(host->intents().size(), 1u);
  const SentIntent& sent = host->intents()[0];
  EXPECT_EQ(sent.type, "image/*");
  EXPECT_EQ(sent.chooserTitle, std::nullopt);
  // Compares the whole map, so a stream extra that slipped in would fail the test as well as a
  // wrong text.
  EXPECT_EQ(sent.extras, (std::map<std::string, std::string>{{"android.intent.extra.TEXT", "just words"}}));
  EXPECT_FALSE(Log::contains("File exist"));
  EXPECT_TRUE(display.reads.empty());
}

TEST_F(ShareTest, AudioShareAttachesAnExistingFileAndLogsFalseForAMissingOne) {
  auto clip = scratch.write("clips/laugh.wav", "RIFF");
  share->OnShareTextWithAudio("listen", clip.string());
  share->OnShareTextWithAudio("listen again", (scratch / "clips/none.wav").string());
  frames(1);
  // The two shares run one after the other within the frame and their calls do not mix. The second
  // lacks kAttach but is still started, so a missing file costs the attachment and not the text.
  EXPECT_EQ(calls(), concat({kIntentStart, kStream, kAttach, kFreshActivity, kStart,  //
                             kIntentStart, kStream, kFreshActivity, kStart}));
  ASSERT_EQ(host->intents().size(), 2u);
  EXPECT_EQ(host->intents()[0].type, "audio/*");
  EXPECT_EQ(host->intents()[0].chooserTitle, std::nullopt);
  EXPECT_NE(host->intents()[0].extras.at("android.intent.extra.STREAM").find("laugh.wav"), std::string::npos);
  EXPECT_EQ(host->intents()[1].extras,
            (std::map<std::string, std::string>{{"android.intent.extra.TEXT", "listen again"}}));
  // Kept in a variable because the iterators that the lambda returns point into it and are
  // compared with each other and with its end.
  auto lines = Log::lines();
  auto at = [&](const char* text) {
    return std::find_if(lines.begin(), lines.end(),
                        [&](auto& l) { return l.find(text) != std::string::npos; });
  };
  // A line that is not found gives the end iterator. If the second is found and the first stands
  // before it, both are in the log and in the order of the requests.
  EXPECT_LT(at("File exist : True"), at("File exist : False"));
  EXPECT_NE(at("File exist : False"), lines.end());
}

// Refuses a call late in the routine, when the intent, the file and the address have already been
// made, so there are handles to release on the way out.
TEST_F(ShareTest, AFailingJavaCallEndsTheRoutineWithOneLogLineAndLeavesNoHandle) {
  host->refuse("android.content.Intent", "createChooser");
  placeRegion({400, 300}, {540, 960});
  share->OnShareTextWithImage("text", "refused", *region);
  frames(3);
  EXPECT_TRUE(host->intents().empty());
  EXPECT_TRUE(Log::contains("createChooser"));
  EXPECT_EQ(host->liveReferences(), 0u);
  // The routine must be gone as well: a failure ends it, and it does not wait for a retry.
  EXPECT_EQ(Routines::count(), 0u);
}

// Every save and share ends with a toast that says how it went; a failure also says why in the log.
TEST_F(ShareTest, EachSaveAndShareTellsItsOutcomeInAToast) {
  struct Case {
    const char* what;
    bool save;
    const char* refusedClass;  // nullptr: nothing refused
    const char* refusedMember;
    bool shareSheet;
    const char* toast;  // nullptr: none
  };
  // A share that reaches the system's share sheet is the one outcome without a toast, as the sheet
  // itself is the answer. On a desktop the toast tells where the picture and the text went.
  const Case cases[] = {
      {"saved", true, nullptr, nullptr, true, "Saved to Pictures/Glimmerbox"},
      {"gallery refused", true, "android.content.ContentResolver", "insert", true, "The picture could not be saved"},
      {"shared to the sheet", false, nullptr, nullptr, true, nullptr},
      {"shared on a desktop", false, nullptr, nullptr, false, "Picture opened, text copied to the clipboard"},
      {"chooser refused", false, "android.content.Intent", "createChooser", false, "The picture could not be shared"},
  };
  placeRegion({400, 300}, {540, 960});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A refusal stays in force until it is cleared, so without this the refused insert would still
    // be active in the cases after it.
    host->clearRefusals();
    if (c.refusedClass) host->refuse(c.refusedClass, c.refusedMember);
    Application::setShareSheet(c.shareSheet);
    Log::clear();
    // A toast of the case before would be taken for the answer of this one. The frame after it
    // lets the removal take effect before the next request.
    if (VToast::staticObj) scene->destroy(VToast::staticObj.get());
    frames(1);
    if (c.save) share->OnSaveImage("/Glimmerbox/", "img.png");
    else share->OnShareTextWithImage("text", "img", *region);
    frames(4);
    // Stays empty when no toast exists, which lets one comparison cover both a wrong text and a
    // toast that should not be there.
    std::optional<std::string> shown;
    if (VToast::staticObj) shown = VToast::staticObj->child(0)->child(1)->getComponent<Text>()->text;
    EXPECT_EQ(shown, c.toast ? std::optional<std::string>(c.toast) : std::nullopt);
    EXPECT_EQ(Log::contains(c.save ? "Share: the picture could not be saved" : "Share: the picture could not be shared"),
              c.refusedClass != nullptr);
  }
  Application::setShareSheet(true);
}

// Paints the backdrop a new colour in every frame and hands the frame number on.
class FramePainter : public Component {
 public:
  Image* backdrop = nullptr;
  std::function<void(int frame)> onFrame;
  // The red part rises by 0.1 a frame, so the colour of a picture tells which frame it was taken
  // from: 0.3 is frame 3 and 0.4 is frame 4.
  static Color colourOf(int frame) { return {float(frame) * 0.1f, 0.2f, 0.6f, 1}; }

 protected:
  void onUpdate() override {
    ++frame_;
    backdrop->color = colourOf(frame_);
    onFrame(frame_);
  }

 private:
  int frame_ = 0;
};

// The real drawing backend, with a green share panel inside the region.
class ShareDrawnTest : public ShareTest {
 protected:
  void SetUp() override {
    ShareTest::SetUp();
    Display::install(nullptr);  // the drawing backend takes its place
    drawn = std::make_unique<HeadlessDisplay>(HeadlessDisplay::Options{1620, 2880});
    drawn->attach(scene.get());
    // Looks up drawn at each call and does not hold on to one display, so a test may replace the
    // display without setting the callback again.
    loop->onDraw = [this] { drawn->frame(); };
    Node* back = scene->createNode("Backdrop", canvas);
    // Anchors at opposite corners with no extra size stretch the backdrop over the whole canvas,
    // and so over the region at any position.
    back->rect().anchorMin = {0, 0};
    back->rect().anchorMax = {1, 1};
    back->setSizeDelta({0, 0});
    back->setAsLastSibling();
    painter = back->addComponent<FramePainter>();
    painter->backdrop = back->addComponent<Image>();
    placeRegion({400, 300}, {540, 960});
    // Later siblings are painted on top. The backdrop was just moved to the end, so the region has
    // to move behind it in the list or its panel would be covered.
    region->setAsLastSibling();
    Node* panelNode = scene->createNode("SharePanel", region);
    panelNode->setSizeDelta({200, 100});
    panel = panelNode->addComponent<Panel>();
    panelNode->addComponent<Image>()->color = {0, 1, 0, 1};
  }
  void TearDown() override {
    // The callback uses drawn, so it has to go before the display does.
    loop->onDraw = nullptr;
    drawn.reset();
    ShareTest::TearDown();
  }

  std::unique_ptr<HeadlessDisplay> drawn;
  FramePainter* painter = nullptr;
  Panel* panel = nullptr;
};

TEST_F(ShareDrawnTest, ThePictureIsTheFrameAfterTheRequestWithoutTheHiddenPanel) {
  constexpr int kRequestFrame = 3;
  // As the share button does, the panel is transparent in the request's frame and the next one.
  painter->onFrame = [this](int frame) {
    if (frame == kRequestFrame) {
      panel->setAlpha(0);
      share->OnShareTextWithImage("text", "drawn", *region);
    }
    // The pixels are read at the end of frame 4, so the panel may return in frame 5 although the
    // PNG is only written then.
    if (frame == kRequestFrame + 2) panel->setAlpha(1);
  };
  frames(kRequestFrame + 3);
  EXPECT_EQ(panel->alpha, 1.0f);
  RgbaImage picture = readPng(sharedFile("drawn"));
  ASSERT_EQ(picture.width(), 600);
  ASSERT_EQ(picture.height(), 450);
  // The request comes in frame 3, so the picture must have the colour of frame 4, with red at 0.4.
  // A capture one frame early or late would be off by 0.1.
  Rgba8 expected = toRgba8(FramePainter::colourOf(kRequestFrame + 1));
  // The panel covers 300 x 150 pixels in the middle of the picture, so (300, 225) is the point
  // where it would show. The corners catch a picture that is shifted or cut short.
  for (auto [x, y] : {std::pair{0, 0}, {300, 225}, {599, 449}, {150, 100}})
    EXPECT_EQ(picture.pixelBottomLeft(x, y), expected) << x << "," << y;
}

// The picture is what the screen showed of the region, pixel for pixel: rows, columns and
// channels in their places, translucent texels blended as on screen.
TEST_F(ShareDrawnTest, ThePictureIsPixelEqualToTheRegionOnTheScreen) {
  // Nothing may change between the capture and the comparison at the end, so the backdrop keeps
  // one colour and the panel stays hidden.
  painter->setEnabled(false);
  panel->setAlpha(0);
  RgbaImage texels(37, 23);
  // Red follows the column and green the row, so a flip, a swap of axes or a swap of channels
  // changes the result. The largest values, 36 * 7 = 252 and 22 * 11 = 242, still fit a byte.
  // Every third column is translucent to bring blending into it.
  for (int y = 0; y < texels.height(); ++y)
    for (int x = 0; x < texels.width(); ++x)
      texels.setPixel(x, y, {uint8_t(x * 7), uint8_t(y * 11), uint8_t(255 - x * 3), uint8_t(x % 3 ? 255 : 120)});
  Node* art = scene->createNode("Art", region);
  art->setSizeDelta({290, 170});
  // Off the centre on both axes, so a mirrored picture cannot match by symmetry.
  art->setAnchoredPosition({-20, 15});
  art->addComponent<Image>()->setSprite(Sprite::create(std::make_shared<const Texture>(std::move(texels)), "art", {}));
  frames(1);
  share->OnShareTextWithImage("text", "exact", *region);
  frames(3);
  RgbaImage picture = readPng(sharedFile("exact"));
  // The rectangle is the region in screen pixels: 400 x 300 units at scale 1.5, centred on (540,
  // 960).
  EXPECT_EQ(picture, drawn->readPixels({240, 735, 600, 450}));
}

// A banner strip and a full-screen ad as the ad SDKs paint them, over everything.
class AdPaint : public ScreenOverlay {
 public:
  bool overlayVisible() const override { return true; }
  void drawOverlay(DrawList& list, Vec2 screen) override {
    // The region reaches from y 735 to 1185, so a strip up to 1060 covers its lower 325 rows and
    // leaves the upper 125 free.
    list.addRect({0, 0, screen.x, 960 + 100}, kBanner);  // up into the region
    if (fullScreen) list.addRect({0, 0, screen.x, screen.y}, kBanner);
  }
  bool overlayPointer(PointerPhase, Vec2) override { return false; }
  bool overlayCoversScreen() const override { return fullScreen; }
  // Magenta, like the yellow of the toast, cannot come from the backdrop, whose green is always
  // 0.2 and blue 0.6. A pixel of either colour in the picture is therefore a leak.
  static constexpr Rgba8 kBanner{255, 0, 255, 255};
  bool fullScreen = false;
};

// The picture is the app's own layers: no pixel of an ad or of a toast over the region, while
// the screen itself shows them; whether the frames are drawn every time or only when read.
TEST_F(ShareDrawnTest, NoPixelOfAnAdOrAToastIsInThePicture) {
  for (bool drawEveryFrame : {false, true}) {
    for (bool fullScreenAd : {false, true}) {
      SCOPED_TRACE(std::string(drawEveryFrame ? "every frame" : "when read") + (fullScreenAd ? ", full-screen ad" : ""));
      // Assigning the new display directly would build it while the old one is still alive; the
      // reset keeps them from existing at the same time.
      drawn.reset();
      drawn = std::make_unique<HeadlessDisplay>(HeadlessDisplay::Options{1620, 2880, drawEveryFrame});
      drawn->attach(scene.get());
      AdPaint ad;
      ad.fullScreen = fullScreenAd;
      Node* toast = scene->createNode("Toast");
      toast->addComponent<Canvas>()->mode = CanvasMode::Overlay;
      Node* strip = scene->createNode("Strip", toast);
      strip->rect().anchorMin = {0, 0};
      strip->rect().anchorMax = {1, 1};
      strip->setSizeDelta({0, 0});
      strip->addComponent<Image>()->color = {1, 1, 0, 1};
      panel->setAlpha(0);
      painter->onFrame = nullptr;
      frames(1);
      std::string name = std::string("ads") + (drawEveryFrame ? "1" : "0") + (fullScreenAd ? "1" : "0");
      share->OnShareTextWithImage("text", name, *region);
      frames(3);
      EXPECT_EQ(drawn->readPixels({540, 960, 1, 1}).pixel(0, 0), AdPaint::kBanner);  // on screen, over the region
      // At y 1100 the point is above the strip but inside the region, so the toast shows there. A
      // full-screen ad covers that point too, which leaves no toast to look for.
      if (!fullScreenAd) {
        EXPECT_EQ(drawn->readPixels({540, 1100, 1, 1}).pixel(0, 0), (Rgba8{255, 255, 0, 255}));
      }
      RgbaImage picture = readPng(sharedFile(name));
      ASSERT_EQ(picture.width(), 600);
      ASSERT_EQ(picture.height(), 450);
      size_t foreign = 0;
      for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
          Rgba8 p = picture.pixel(x, y);
          foreign += p == AdPaint::kBanner || p == Rgba8{255, 255, 0, 255};
        }
      EXPECT_EQ(foreign, 0u);
      // The first point lies at y 745 on the screen, under the strip, and the second at 1175,
      // above it. Equal colours mean that the strip left no trace, not even a blended one.
      EXPECT_EQ(picture.pixelBottomLeft(10, 10), picture.pixelBottomLeft(590, 440));  // the backdrop alone
      // The toast belongs to this round only. The frame after it lets the removal take effect
      // before the next display is attached.
      scene->destroy(toast);
      frames(1);
    }
  }
}

TEST_F(ShareTest, EditorRunOnlyLogsEachRequest) {
  Share::setEditorRun(true);
  share->OnShareTextWithImage("t", "f", *region);
  share->OnSaveImage("/p/", "f");
  share->OnShareSimpleText("t");
  share->OnShareTextWithAudio("t", "/a.wav");
  // Checked before a frame has run: in an editor run the requests do not even start a routine.
  EXPECT_EQ(Routines::count(), 0u);
  frames(3);
  // The text share logs the same line as the picture share, so that line is expected twice.
  EXPECT_EQ(Log::lines(), (std::vector<std::string>{"Share with image", "Save image", "Share with image",
                                                    "Share with audio"}));
  EXPECT_TRUE(display.reads.empty());
  EXPECT_TRUE(host->calls().empty());
  EXPECT_TRUE(std::filesystem::is_empty(dataFolder()));
}

}  // namespace
}  // namespace gb

namespace gb {
namespace {

using ShareBridgeTest = test::HostSceneFixture;

TEST_F(ShareBridgeTest, ActivityIsReadOnceAndKeptEvenWhenTheHostMovesOn) {
  JObject first = Share::Activity();
  // Changes the current activity between the two lookups. A second read of the field would return
  // the new one and fail the comparison.
  host->replaceCurrentActivity();
  JObject second = Share::Activity();
  EXPECT_TRUE(host->isSameObject(first, second));
  int reads = 0;
  for (auto& c : host->calls()) reads += c.member == "currentActivity";
  EXPECT_EQ(reads, 1);
  // Two objects are held here, yet they share a single global reference.
  EXPECT_EQ(host->liveGlobalReferences(), 1u);
}

class ShareBridgeLevelTest : public ShareBridgeTest, public ::testing::WithParamInterface<int> {};

// Saves once with success and then refuses, one at a time, calls that the save depends on. Each
// refusal must reach the caller as a JavaError, without a new entry and without a handle beyond
// the cached activity.
TEST_P(ShareBridgeLevelTest, GalleryInsertionReturnsTheEntryUriAndReleasesItsHandlesAlsoOnFailure) {
  RgbaImage picture{3, 2};
  picture.fill({255, 200, 0, 255});
  using Refusal = std::pair<const char*, const char*>;
  const std::vector<std::pair<int, std::vector<Refusal>>> cases = {
      {28,
       {{"android.app.Activity", "getContentResolver"},
        {"android.graphics.BitmapFactory", "decodeByteArray"},
        {Share::MediaStoreImagesMediaClass, "insertImage"}}},
      {29,
       {{"android.app.Activity", "getContentResolver"},
        {"android.content.ContentResolver", "insert"},
        {"android.content.ContentResolver", "openOutputStream"},
        {"java.io.OutputStream", "write"},
        {"android.content.ContentResolver", "update"}}},
  };
  for (const auto& [sdk, refusals] : cases) {
    SCOPED_TRACE("API level " + std::to_string(sdk));
    // The table holds both levels and the parameter picks one, so each level runs as a test of its
    // own with a fresh host.
    if (sdk != GetParam()) continue;
    useSdk(sdk);
    auto uri = Share::SaveImageToGallery(picture, "img_2024-05-06 07_08_09.png", "/Glimmerbox/");
    ASSERT_EQ(host->gallery().size(), 1u);
    EXPECT_EQ(uri, host->gallery()[0].uri);
    EXPECT_EQ(host->liveReferences(), 1u) << "only the cached activity";
    for (auto [cls, member] : refusals) {
      SCOPED_TRACE(member);
      // Clears the refusal of the round before, so that the save gets past that call and fails at
      // the next one.
      host->clearRefusals();
      host->refuse(cls, member);
      EXPECT_THROW(Share::SaveImageToGallery(picture, "t", "d"), JavaError);
      EXPECT_EQ(host->liveReferences(), 1u);
    }
    // At level 29 the entry is inserted before its bytes are written. A refusal of
    // openOutputStream, write or update therefore comes when a pending entry exists, and the save
    // has to remove it again.
    EXPECT_EQ(host->gallery().size(), 1u) << "a refused save leaves no entry, not even a hidden one";
  }
}

INSTANTIATE_TEST_SUITE_P(ApiLevels, ShareBridgeLevelTest, ::testing::Values(28, 29));

// The media store keeps an entry for every saved picture. The picture's bytes go to its file and
// must not stay with the entry: they did (the written PNG's capacity), most of what a long
// monkey run grew by.
TEST_F(ShareBridgeTest, SavedPicturesLeaveTheirBytesToTheirFiles) {
#if defined(__SANITIZE_ADDRESS__) || !defined(__GLIBC__)
  GTEST_SKIP() << "mallinfo2 reads glibc's own allocator alone";
#else
  useSdk(Share::MEDIA_STORE_API_LEVEL);
  std::vector<uint8_t> png = encodePng(RgbaImage{3, 2});
  // Adds 262144 bytes, so 40 saves pass about 10 MB through and a copy kept with each entry stands
  // out from the small allocations around it.
  png.resize(png.size() + (256 << 10));  // past the end of the PNG: a big file, the same picture
  constexpr int kSaves = 40;
  const size_t before = ::mallinfo2().uordblks;
  for (int i = 0; i < kSaves; ++i)
    Share::SaveImageToGallery(png, "img_" + std::to_string(i) + ".png", "/Glimmerbox/");
  const size_t after = ::mallinfo2().uordblks;
  ASSERT_EQ(host->gallery().size(), size_t(kSaves));
  // The limit is a quarter of the total, the size of ten pictures or about 2.5 MB. The inner min
  // keeps the unsigned difference at 0 when less memory is in use after the saves than before.
  EXPECT_LT(after - std::min(after, before), png.size() * kSaves / 4) << "bytes still held after the saves";
#endif
}

// A gallery that answers insertImage with null has not saved anything: the save fails instead of
// passing for done.
TEST_F(ShareBridgeTest, AGalleryThatGivesNoEntryFailsTheSave) {
  useSdk(28);
  RgbaImage empty{0, 0};
  EXPECT_THROW(Share::SaveImageToGallery(empty, "t", "d"), Error);
  EXPECT_TRUE(host->gallery().empty());
}

TEST_F(ShareBridgeTest, BitmapCrossesAsPngBytesDecodedOnTheJavaSide) {
  RgbaImage picture{5, 4};
  LocalRef bitmap = Share::Texture2DToAndroidBitmap(picture);
  ASSERT_FALSE(bitmap.isNull());
  const JavaCallRecord& decode = host->calls().back();
  EXPECT_EQ(decode.member, "decodeByteArray");
  EXPECT_EQ(decode.argTypes, (std::vector<std::string>{"byte[]", "int", "int"}));
  // The returned handle belongs to the caller. Once it is released nothing may be left, so the
  // conversion must have let go of the byte array and the class it used.
  bitmap.reset();
  EXPECT_EQ(host->liveReferences(), 0u);
  EXPECT_THROW(Share::Texture2DToAndroidBitmap(RgbaImage{}), Error) << "an empty picture has no PNG";
}

}  // namespace
}  // namespace gb
