/*
 * Drives DesktopAndroidHost through the Java calls the app makes for sharing, saving to the
 * gallery, vibrating and reading plug-in values, and checks what comes out on the desktop side.
 * Calls go in by class name, member name and argument types; results come back as LocalRef handles
 * or plain values. The host keeps lists of calls, intents, gallery entries and vibrations, which
 * the tests read afterwards. Many tests also count live references, so handles have to go out of
 * scope or be reset before that count is taken.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "platform/java/HostFixture.h"
#include "platform/java/PlayerClass.h"

namespace gb {
namespace {

using test::kSmallPng;

// The part of a JavaCallRecord that is fixed in advance; the result and error are left out because
// they are checked separately.
struct Expected {
  JavaCallRecord::Kind kind;
  std::string className;
  std::string member;
  std::vector<std::string> argTypes;
  std::string resultType;
};

// The size assertion keeps expected[i] within bounds. It leaves only this helper, so a caller goes
// on after a mismatch.
void expectCalls(const std::vector<JavaCallRecord>& calls, const std::vector<Expected>& expected) {
  ASSERT_EQ(calls.size(), expected.size());
  for (size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE("call " + std::to_string(i) + ": " + calls[i].className + "." + calls[i].member);
    EXPECT_EQ(calls[i].kind, expected[i].kind);
    EXPECT_EQ(calls[i].className, expected[i].className);
    EXPECT_EQ(calls[i].member, expected[i].member);
    EXPECT_EQ(calls[i].argTypes, expected[i].argTypes);
    EXPECT_EQ(calls[i].resultType, expected[i].resultType);
    EXPECT_EQ(calls[i].error, "");
  }
}

// A file that cannot be opened gives an empty vector rather than an error, so a comparison with
// the expected bytes fails in that case.
std::vector<uint8_t> readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DesktopAndroidHostTest : public test::HostFixture {
 protected:
  // The save-to-gallery calls as the app makes them; returns what insertImage answered.
  std::optional<std::string> saveToGallery(const std::vector<uint8_t>& png, const std::string& title,
                                           const std::string& description) {
    // The order of these calls matters: the gallery test compares the first seven records with a
    // fixed list, and the null bitmap test looks up the decode by its index. The two calls inside
    // activity() count as well.
    LocalRef media = host->findClass("android.provider.MediaStore$Images$Media");
    LocalRef act = activity();
    LocalRef resolver = host->callObject(act.get(), "getContentResolver", "android.content.ContentResolver");
    LocalRef factory = host->findClass("android.graphics.BitmapFactory");
    LocalRef bitmap = host->callStaticObject(factory.get(), "decodeByteArray", "android.graphics.Bitmap",
                                             {png, int32_t(0), int32_t(png.size())});
    // The bitmap is passed on even when decoding gave null; the answer is then an empty optional,
    // not an exception. The handles are released on return or when an exception unwinds.
    return host->callStaticString(media.get(), "insertImage",
                                  {{resolver, "android.content.ContentResolver"},
                                   {bitmap, "android.graphics.Bitmap"},
                                   title,
                                   description});
  }
};

TEST_F(DesktopAndroidHostTest, ShareWithImageSendsTextAndAContentUriWithAReadGrantThroughAChooser) {
  // The space, the plus and the two-byte letter are there to exercise the escaping: they must come
  // out as %20, %2B and %C3%BC in the content URI.
  auto file = scratch.write("data/shared/img 1+ü.png", std::string(kSmallPng.begin(), kSmallPng.end()));
  {
    LocalRef intentClass = host->findClass("android.content.Intent");
    LocalRef intent = host->newObject("android.content.Intent");
    auto action = host->getStaticString(intentClass.get(), "ACTION_SEND");
    ASSERT_EQ(action, "android.intent.action.SEND");
    LocalRef same = host->callObject(intent.get(), "setAction", "android.content.Intent", {*action});
    // The setter returns the intent itself, as in Java, but through a second handle, so identity
    // is asked of the host and both handles need releasing.
    EXPECT_TRUE(host->isSameObject(same.get(), intent.get()));
    host->callObject(intent.get(), "setType", "android.content.Intent", {"image/*"});
    auto extraText = host->getStaticString(intentClass.get(), "EXTRA_TEXT");
    host->callObject(intent.get(), "putExtra", "android.content.Intent", {*extraText, "My voice scan"});
    LocalRef fileObject = host->newObject("java.io.File", {file.string()});
    LocalRef provider = host->findClass("androidx.core.content.FileProvider");
    LocalRef act = activity();
    // The type beside each reference is the declared parameter type, not the object's own class:
    // the activity goes in as a Context. Methods are looked up by these types, so a different one
    // would name another overload.
    LocalRef uri = host->callStaticObject(
        provider.get(), "getUriForFile", "android.net.Uri",
        {{act, "android.content.Context"}, kFileProviderAuthority, {fileObject, "java.io.File"}});
    EXPECT_TRUE(host->callBoolean(fileObject.get(), "exists"));
    auto extraStream = host->getStaticString(intentClass.get(), "EXTRA_STREAM");
    // The same URI object is declared as Parcelable here and as android.net.Uri for the clip
    // below, because each method is found by its own parameter types.
    host->callObject(intent.get(), "putExtra", "android.content.Intent",
                     {*extraStream, {uri, "android.os.Parcelable"}});
    host->callObject(intent.get(), "addFlags", "android.content.Intent",
                     {host->getStaticInt(intentClass.get(), "FLAG_GRANT_READ_URI_PERMISSION")});
    LocalRef clipClass = host->findClass("android.content.ClipData");
    LocalRef clip = host->callStaticObject(clipClass.get(), "newRawUri", "android.content.ClipData",
                                           {JArg("").as("java.lang.CharSequence"), {uri, "android.net.Uri"}});
    host->callVoid(intent.get(), "setClipData", {{clip, "android.content.ClipData"}});
    // The intent is complete by now. The chooser is a second Intent wrapped around it, and only
    // the chooser is started, yet the record below shows the inner action, type and extras
    // together with the chooser's title.
    LocalRef chooser = host->callStaticObject(
        intentClass.get(), "createChooser", "android.content.Intent",
        {{intent, "android.content.Intent"}, JArg("Share").as("java.lang.CharSequence")});
    host->callVoid(act.get(), "startActivity", {{chooser, "android.content.Intent"}});
  }
  // The block above has ended, so its handles are gone and anything still counted would be a leak.
  EXPECT_EQ(host->liveReferences(), 0u);
  // Index 6 is the putExtra with the text: find class, new intent, ACTION_SEND, setAction, setType
  // and EXTRA_TEXT take 0 to 5. The isSameObject query is not recorded as a call.
  EXPECT_EQ(host->calls()[6].signature(), "(Ljava/lang/String;Ljava/lang/String;)Landroid/content/Intent;");

  std::string uriText = "content://org.glimmerbox.fileprovider/shared/img%201%2B%C3%BC.png";
  ASSERT_EQ(host->intents().size(), 1u);
  const SentIntent& sent = host->intents()[0];
  EXPECT_EQ(sent.action, "android.intent.action.SEND");
  EXPECT_EQ(sent.type, "image/*");
  EXPECT_EQ(sent.chooserTitle, "Share");
  EXPECT_EQ(sent.extras, (std::map<std::string, std::string>{{"android.intent.extra.TEXT", "My voice scan"},
                                                             {"android.intent.extra.STREAM", uriText}}));
  // The value 1 is FLAG_GRANT_READ_URI_PERMISSION alone, so no other flag has slipped in.
  EXPECT_EQ(sent.flags, 1);
  EXPECT_EQ(sent.clipUri, uriText);
  // The text extra goes to the clipboard hook and the stream to the image viewer hook, each
  // exactly once.
  EXPECT_EQ(clipboard, std::vector<std::string>{"My voice scan"});
  EXPECT_EQ(viewed, std::vector<std::filesystem::path>{file}) << "the content URI leads back to the file";
}

// What a phone of today refuses: a file: URI leaving the app, a file outside the provider's
// folder, another authority; and a stream without a read grant cannot be opened by the receiver.
TEST_F(DesktopAndroidHostTest, SharingRefusesFileUrisAndFilesTheProviderDoesNotServe) {
  auto inside = scratch.write("data/shared/a.png", std::string(kSmallPng.begin(), kSmallPng.end()));
  auto outside = scratch.write("data/settings.db", "x");
  LocalRef intentClass = host->findClass("android.content.Intent");
  LocalRef provider = host->findClass("androidx.core.content.FileProvider");
  LocalRef act = activity();
  // Builds a File for the path and asks the provider for its URI. The File handle is released on
  // return; the URI handle passes to the caller.
  auto uriFor = [&](const std::filesystem::path& f, const char* authority) {
    LocalRef file = host->newObject("java.io.File", {f.string()});
    return host->callStaticObject(provider.get(), "getUriForFile", "android.net.Uri",
                                  {{act, "android.content.Context"}, authority, {file, "java.io.File"}});
  };
  // Matches the exception by a part of its message, and only a JavaError is caught; another type
  // of exception would end the test.
  auto expectThrown = [](const std::function<void()>& call, const std::string& exception) {
    try {
      call();
      ADD_FAILURE() << "no " << exception;
    } catch (const JavaError& e) {
      EXPECT_NE(std::string(e.what()).find(exception), std::string::npos) << e.what();
    }
  };
  expectThrown([&] { uriFor(outside, kFileProviderAuthority); }, "Failed to find configured root");
  // As text this path begins with the served folder, but the dot-dot step leads to
  // data/settings.db. It must be refused like the plain outside path, so a mere prefix comparison
  // would not be enough.
  expectThrown([&] { uriFor(scratch.path() / "data/shared/../settings.db", kFileProviderAuthority); },
               "Failed to find configured root");
  expectThrown([&] { uriFor(inside, "org.example.other"); }, "Couldn't find meta-data for provider");

  // Takes the URI handle by value, so it is released when the send ends, whether by return or by
  // exception. No read grant is added to the intent.
  auto send = [&](LocalRef uri) {
    LocalRef intent = host->newObject("android.content.Intent");
    host->callObject(intent.get(), "setAction", "android.content.Intent", {"android.intent.action.SEND"});
    host->callObject(intent.get(), "setType", "android.content.Intent", {"image/*"});
    host->callObject(intent.get(), "putExtra", "android.content.Intent",
                     {"android.intent.extra.STREAM", {uri, "android.os.Parcelable"}});
    host->callVoid(act.get(), "startActivity", {{intent, "android.content.Intent"}});
  };
  LocalRef uriClass = host->findClass("android.net.Uri");
  LocalRef file = host->newObject("java.io.File", {inside.string()});
  // The refused file URI leaves no intent behind: after the next send, which does go through, the
  // list holds exactly one.
  expectThrown([&] { send(host->callStaticObject(uriClass.get(), "fromFile", "android.net.Uri", {{file, "java.io.File"}})); },
               "android.os.FileUriExposedException");
  send(uriFor(inside, kFileProviderAuthority));
  EXPECT_EQ(host->intents().size(), 1u);
  EXPECT_TRUE(viewed.empty()) << "without FLAG_GRANT_READ_URI_PERMISSION the receiver may not read it";
  EXPECT_TRUE(Log::contains("no read grant"));
}

TEST_F(DesktopAndroidHostTest, TextOnlyShareWithoutChooserGoesToTheClipboardOnly) {
  LocalRef intentClass = host->findClass("android.content.Intent");
  LocalRef intent = host->newObject("android.content.Intent");
  host->callObject(intent.get(), "setAction", "android.content.Intent", {"android.intent.action.SEND"});
  host->callObject(intent.get(), "setType", "android.content.Intent", {"image/*"});
  host->callObject(intent.get(), "putExtra", "android.content.Intent",
                   {"android.intent.extra.TEXT", "hello"});
  // The temporary from activity() lives until the end of this statement, so the raw handle from
  // get() stays valid during the call.
  host->callVoid(activity().get(), "startActivity", {{intent, "android.content.Intent"}});
  ASSERT_EQ(host->intents().size(), 1u);
  EXPECT_EQ(host->intents()[0].chooserTitle, std::nullopt);
  EXPECT_EQ(clipboard, std::vector<std::string>{"hello"});
  // The type says image, but with no stream extra there is nothing for the viewer to open.
  EXPECT_TRUE(viewed.empty());
}

// The same title is saved twice on purpose. The URIs count up from 1, both entries keep the title,
// and only the second file name changes, with its number placed before the extension.
TEST_F(DesktopAndroidHostTest, GalleryInsertStoresANewPictureWithItsTitleAndDescription) {
  const std::string title = "img_2024-05-01 12:30:00.png";
  auto first = saveToGallery(kSmallPng, title, "/Glimmerbox/");
  auto second = saveToGallery(kSmallPng, title, "/Glimmerbox/");
  EXPECT_EQ(host->liveReferences(), 0u);
  EXPECT_EQ(first, "content://media/external/images/media/1");
  EXPECT_EQ(second, "content://media/external/images/media/2");

  auto folder = scratch.path() / "Pictures" / "Glimmerbox";
  ASSERT_EQ(host->gallery().size(), 2u);
  EXPECT_EQ(host->gallery()[0].title, title);
  EXPECT_EQ(host->gallery()[0].description, "/Glimmerbox/");
  EXPECT_EQ(host->gallery()[0].uri, *first);
  EXPECT_EQ(host->gallery()[0].file, folder / title);
  EXPECT_EQ(host->gallery()[1].file, folder / "img_2024-05-01 12:30:00 (2).png");
  EXPECT_EQ(readAll(host->gallery()[1].file), kSmallPng);

  using K = JavaCallRecord::Kind;
  const std::string media = "android.provider.MediaStore$Images$Media", str = "java.lang.String";
  // One save makes seven calls, so the first seven records are the first save alone; the second
  // save's records follow them.
  std::vector<JavaCallRecord> firstSave(host->calls().begin(), host->calls().begin() + 7);
  expectCalls(
      firstSave,
      {
          {K::FindClass, media, "", {}, "java.lang.Class"},
          {K::FindClass, kPlayerClass, "", {}, "java.lang.Class"},
          {K::StaticField, kPlayerClass, "currentActivity", {}, "android.app.Activity"},
          {K::Call, "android.app.Activity", "getContentResolver", {}, "android.content.ContentResolver"},
          {K::FindClass, "android.graphics.BitmapFactory", "", {}, "java.lang.Class"},
          {K::StaticCall,
           "android.graphics.BitmapFactory",
           "decodeByteArray",
           {"byte[]", "int", "int"},
           "android.graphics.Bitmap"},
          {K::StaticCall,
           media,
           "insertImage",
           {"android.content.ContentResolver", "android.graphics.Bitmap", str, str},
           str},
      });
  // Record 6 is insertImage, the last of the seven. Its result is the URI text the caller
  // received.
  EXPECT_EQ(firstSave[6].result, *first);
  EXPECT_EQ(firstSave[6].signature(),
            "(Landroid/content/ContentResolver;Landroid/graphics/Bitmap;Ljava/lang/String;Ljava/lang/String;)"
            "Ljava/lang/String;");
}

// Data that cannot be decoded is not an exception on this path: the decoder answers null, the
// insert answers null and logs its failure, and neither an entry nor a file appears.
TEST_F(DesktopAndroidHostTest, BytesThatAreNoPictureGiveANullBitmapAndNoGalleryEntry) {
  std::vector<uint8_t> text = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};
  EXPECT_EQ(saveToGallery(text, "img.png", "/Glimmerbox/"), std::nullopt);
  // Record 5 is decodeByteArray, the sixth call of saveToGallery.
  EXPECT_EQ(host->calls()[5].result, "null");
  EXPECT_TRUE(host->gallery().empty());
  EXPECT_FALSE(std::filesystem::exists(scratch.path() / "Pictures" / "Glimmerbox" / "img.png"));
  EXPECT_TRUE(Log::contains("Failed to insert image"));
  EXPECT_EQ(host->liveReferences(), 0u);
}

// One failing call with the reason it must carry. Every entry of messageParts has to occur in the
// message, in whatever order.
struct ErrorCase {
  const char* name;
  std::function<void(DesktopAndroidHost&, JObject activity)> call;
  JavaError::Reason reason;
  std::vector<std::string> messageParts;
};

// The messages are part of what is tested. For a method that does not match, they name the types
// asked for and also the overloads that do exist, so a wrong call can be corrected from the text
// alone.
TEST_F(DesktopAndroidHostTest, FailedCallsThrowWithClassMethodAndTypesAndLeakNoReference) {
  using R = JavaError::Reason;
  auto vibrator = [](DesktopAndroidHost& h, JObject act) {
    return h.callObject(act, "getSystemService", "java.lang.Object", {"vibrator"});
  };
  std::vector<ErrorCase> cases = {
      {"missing class",
       [](auto& h, JObject) { h.findClass("android.app.Missing"); },
       R::NoClass,
       {"android.app.Missing"}},
      {"vibrate without arguments",
       [&](auto& h, JObject act) { h.callVoid(vibrator(h, act).get(), "vibrate"); },
       R::NoMethod,
       {"android.os.Vibrator.vibrate()", "vibrate(long)", "vibrate(long[], int)"}},
      {"wrong argument types",
       [](auto& h, JObject) {
         h.callObject(h.newObject("android.content.Intent").get(), "setAction", "android.content.Intent",
                      {int32_t(3)});
       },
       R::NoMethod,
       {"android.content.Intent.setAction(int)", "setAction(java.lang.String)"}},
      {"wrong result kind",
       [](auto& h, JObject) {
         // The result type belongs to the lookup: setType(String) exists, but it returns the
         // intent, so asking for it as void finds no method.
         h.callVoid(h.newObject("android.content.Intent").get(), "setType", {"image/*"});
       },
       R::NoMethod,
       {"setType(java.lang.String) returns android.content.Intent, not void"}},
      {"missing constructor",
       [](auto& h, JObject) { h.newObject("java.io.File"); },
       R::NoMethod,
       {"constructor java.io.File()", "java.io.File(java.lang.String)"}},
      {"argument not of its declared type",
       [](auto& h, JObject) {
         LocalRef intent = h.newObject("android.content.Intent");
         LocalRef file = h.newObject("java.io.File", {"/tmp/x"});
         // The overload putExtra(String, Parcelable) does exist, so the lookup succeeds. The
         // failure comes from the object, a File that is no Parcelable, and the reason is
         // therefore BadArgument and not NoMethod.
         h.callObject(intent.get(), "putExtra", "android.content.Intent",
                      {"k", {file, "android.os.Parcelable"}});
       },
       R::BadArgument,
       {"argument 2", "java.io.File is not a android.os.Parcelable"}},
      {"missing static field",
       [](auto& h, JObject) {
         h.getStaticString(h.findClass("android.content.Intent").get(), "ACTION_VIEW");
       },
       R::NoField,
       {"android.content.Intent.ACTION_VIEW"}},
      {"a call that throws in Java",
       [](auto& h, JObject) {
         LocalRef factory = h.findClass("android.graphics.BitmapFactory");
         // Starting at 10 with the full length as the count runs 10 bytes past the end of the
         // array.
         h.callStaticObject(factory.get(), "decodeByteArray", "android.graphics.Bitmap",
                            {kSmallPng, int32_t(10), int32_t(kSmallPng.size())});
       },
       R::Threw,
       {"java.lang.ArrayIndexOutOfBoundsException"}},
      {"an activity for an intent without action",
       [](auto& h, JObject act) {
         h.callVoid(act, "startActivity",
                    {{h.newObject("android.content.Intent"), "android.content.Intent"}});
       },
       R::Threw,
       {"android.content.ActivityNotFoundException"}},
      {"a deleted reference",
       [](auto& h, JObject) {
         LocalRef intent = h.newObject("android.content.Intent");
         // A raw JObject does not keep the object alive. After reset() the value remains in the
         // variable, but the host must recognise it as deleted instead of using it.
         JObject stale = intent.get();
         intent.reset();
         h.callObject(stale, "setType", "android.content.Intent", {"image/*"});
       },
       R::BadReference,
       {"deleted"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    size_t before;
    {
      LocalRef act = activity();
      // Counted while the activity handle is held, so the comparison after the failure covers only
      // what the failing call took.
      before = host->liveReferences();
      try {
        c.call(*host, act.get());
        ADD_FAILURE() << "no error";
      } catch (const JavaError& e) {
        EXPECT_EQ(e.reason(), c.reason) << e.what();
        for (auto& part : c.messageParts)
          EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
        // The failing call must itself be recorded, as the latest one and with the same text as
        // the exception.
        EXPECT_EQ(host->calls().back().error, e.what());
      }
      EXPECT_EQ(host->liveReferences(), before);
    }
    // The activity handle has gone with the block, so nothing may remain before the next case
    // starts.
    EXPECT_EQ(host->liveReferences(), 0u);
  }
  // A refused call must have no effect either: after all the cases no intent and no vibration has
  // been recorded.
  EXPECT_TRUE(host->intents().empty());
  EXPECT_TRUE(host->vibrations().empty());
}

TEST_F(DesktopAndroidHostTest, RefusedInsertReleasesTheResolverAndClassHandles) {
  // The refusal hits the last call of the save, when the class, activity, resolver and bitmap
  // handles are already held, so unwinding has the most to release.
  host->refuse("android.provider.MediaStore$Images$Media", "insertImage");
  try {
    saveToGallery(kSmallPng, "img.png", "/Glimmerbox/");
    ADD_FAILURE() << "no error";
  } catch (const JavaError& e) {
    EXPECT_EQ(e.reason(), JavaError::Reason::Refused);
    EXPECT_NE(std::string(e.what()).find("insertImage"), std::string::npos);
  }
  EXPECT_EQ(host->liveReferences(), 0u);
  EXPECT_TRUE(host->gallery().empty());

  host->clearRefusals();
  // The first successful insert still gets number 1, so the refused one used up no number.
  EXPECT_EQ(saveToGallery(kSmallPng, "img.png", "/Glimmerbox/"), "content://media/external/images/media/1");
}

TEST_F(DesktopAndroidHostTest, AKeptActivityStaysTheOldOneAfterTheHostChangesIt) {
  // Declared outside the block so that it outlives the local handle it is made from.
  GlobalRef cached;
  {
    LocalRef first = activity();
    cached = host->newGlobalRef(first.get());
  }
  // The total includes global references: the local one is gone, and the one that remains appears
  // in both counts.
  EXPECT_EQ(host->liveReferences(), 1u);
  EXPECT_EQ(host->liveGlobalReferences(), 1u);
  host->replaceCurrentActivity();
  LocalRef fresh = activity();
  EXPECT_FALSE(host->isSameObject(cached.get(), fresh.get()));
  // The replaced activity is still a valid object while a global reference holds it, so calls on
  // it succeed.
  LocalRef resolver = host->callObject(cached.get(), "getContentResolver", "android.content.ContentResolver");
  EXPECT_FALSE(resolver.isNull());
  // Released by hand, because the count below is taken before these variables go out of scope.
  resolver.reset();
  fresh.reset();
  cached.reset();
  EXPECT_EQ(host->liveReferences(), 0u);
}

TEST_F(DesktopAndroidHostTest, VibratorRecordsWhatItIsAskedAndRejectsABadRepeatIndex) {
  LocalRef act = activity();
  LocalRef vibrator = host->callObject(act.get(), "getSystemService", "java.lang.Object", {"vibrator"});
  LocalRef other = host->callObject(act.get(), "getSystemService", "java.lang.Object", {"audio"});
  // The lookup declares java.lang.Object, but the description shows the real class of the object.
  // An unknown service name gives a null reference and no exception.
  EXPECT_EQ(host->describe(vibrator.get()).rfind("android.os.Vibrator@", 0), 0u);
  EXPECT_TRUE(other.isNull());

  host->callVoid(vibrator.get(), "vibrate", {int64_t(200)});
  host->callVoid(vibrator.get(), "vibrate", {std::vector<int64_t>{0, 100, 50}, int32_t(1)});
  host->callVoid(vibrator.get(), "cancel");
  // The repeat value is an index into the pattern. With two entries 2 is past the end, whereas 1
  // in the three-entry pattern above is accepted. The rejected call adds no record, so three
  // remain.
  EXPECT_THROW(host->callVoid(vibrator.get(), "vibrate", {std::vector<int64_t>{0, 100}, int32_t(2)}),
               JavaError);

  using K = VibrationRecord::Kind;
  const auto& v = host->vibrations();
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0].kind, K::OneShot);
  EXPECT_EQ(v[0].milliseconds, 200);
  EXPECT_EQ(v[1].kind, K::Pattern);
  EXPECT_EQ(v[1].pattern, (std::vector<int64_t>{0, 100, 50}));
  EXPECT_EQ(v[1].repeat, 1);
  EXPECT_EQ(v[2].kind, K::Cancel);
}

TEST_F(DesktopAndroidHostTest, PluginValuesComeFromThePropertiesFileOrAreEmpty) {
  LocalRef act = activity();
  LocalRef clazz = host->findClass("com.qz.mylibrary.Clazz");
  auto getVar = [&](const char* key) {
    return host->callStaticString(clazz.get(), "getVar", {{act, "android.app.Activity"}, key});
  };
  EXPECT_EQ(getVar("server"), "");  // no file yet
  // Written after the first lookup, so an earlier answer for the missing file must not be
  // remembered. The later of two equal keys wins, and a line splits at its first equals sign:
  // mode=a=b gives a=b.
  scratch.write("data/plugin.properties", "# plug-in\nserver = example.org \nmode=a=b\n\nserver=second\n");
  EXPECT_EQ(getVar("server"), "second");
  EXPECT_EQ(getVar("mode"), "a=b");
  EXPECT_EQ(getVar("missing"), "");
}

TEST_F(DesktopAndroidHostTest, CallsFromAnotherThreadAreRefused) {
  bool threw = false;
  std::thread other([&] {
    // The exception has to be caught inside the thread, because one that escapes a thread function
    // ends the whole program.
    try {
      host->findClass("android.content.Intent");
    } catch (const Error&) {
      threw = true;
    }
  });
  // Joining first means that the write to threw is finished and visible before it is read.
  other.join();
  EXPECT_TRUE(threw);
  EXPECT_EQ(host->liveReferences(), 0u);
}

}  // namespace
}  // namespace gb
