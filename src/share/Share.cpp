#include "share/Share.h"

#include <filesystem>
#include <memory>
#include <optional>

#include "app/Game.h"
#include "platform/backend/Png.h"
#include "app/LanguageController.h"
#include "platform/device/Application.h"
#include "platform/device/BackgroundWork.h"
#include "platform/device/DataFolder.h"
#include "platform/device/Permission.h"
#include "platform/device/Log.h"
#include "platform/java/SharedFolder.h"
#include "platform/java/BridgeAccess.h"
#include "platform/java/PlayerClass.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Display.h"
#include "platform/ui/UiRect.h"
#include "share/ShareCard.h"
#include "uifx/VToast.h"

namespace gb {

GB_REGISTER_COMPONENT(Share, Component) { t.handler("OnShareSimpleText", &Share::OnShareSimpleText); }

namespace {

constexpr const char* kIntent = "android.content.Intent";
constexpr const char* kShareFailed = "share_failed";
constexpr const char* kSaveFailed = "save_failed";
bool editorRunFlag = false;

// The PNG encoder keeps per-thread state that the thread must free before it ends.
const bool workerThreadEnd = (BackgroundWork::setThreadEnd(&endDecoderThread), true);

void tell(const std::string& key) { VToast::Show(LanguageController::GetString(key), ""); }

void tellFailure(const char* key, const std::string& what, const std::exception& e) {
  Log::error("Share: " + what + ": " + e.what());
  tell(key);
}

// "Pictures" and the gallery folder that the description names: "/Glimmerbox/" gives
// "Pictures/Glimmerbox".
std::string picturesFolderText(std::string description) {
  while (!description.empty() && description.back() == '/') description.pop_back();
  if (!description.empty() && description.front() != '/') description.insert(description.begin(), '/');
  return "Pictures" + description;
}

JArg stringArg(const std::optional<std::string>& s) { return s ? JArg(*s) : JArg(nullptr); }

// The folder the FileProvider serves; a file elsewhere cannot be handed to another app.
std::filesystem::path sharedFolder() { return SharedFolder::path(); }

// Another app may read the file only through the FileProvider's content: URI with a read grant,
// carried both as the stream and as the intent's ClipData (which the chooser passes on); a
// file: URI ends the share with FileUriExposedException from Android 7 on.
void attachStream(JavaBridge& java, JObject intent, JObject intentClass, const std::string& path) {
  LocalRef file = java.newObject("java.io.File", {path});
  LocalRef provider = java.findClass("androidx.core.content.FileProvider");
  LocalRef player = java.findClass(kPlayerClass);
  LocalRef activity = java.getStaticObject(player.get(), "currentActivity", "android.app.Activity");
  LocalRef uri = java.callStaticObject(
      provider.get(), "getUriForFile", "android.net.Uri",
      {JArg(activity, "android.content.Context"), kFileProviderAuthority, JArg(file, "java.io.File")});
  bool exists = java.callBoolean(file.get(), "exists");
  Log::info(std::string("File exist : ") + (exists ? "True" : "False"));
  if (!exists) return;
  java.callObject(intent, "putExtra", kIntent,
                  {stringArg(java.getStaticString(intentClass, "EXTRA_STREAM")), JArg(uri, "android.os.Parcelable")});
  java.callObject(intent, "addFlags", kIntent, {java.getStaticInt(intentClass, "FLAG_GRANT_READ_URI_PERMISSION")});
  LocalRef clipClass = java.findClass("android.content.ClipData");
  LocalRef clip = java.callStaticObject(clipClass.get(), "newRawUri", "android.content.ClipData",
                                        {JArg("").as("java.lang.CharSequence"), JArg(uri, "android.net.Uri")});
  java.callVoid(intent, "setClipData", {JArg(clip, "android.content.ClipData")});
}

// One ACTION_SEND intent with the text, and the file as its stream when that file exists; started
// through a chooser titled "Share" or on its own. The activity is read afresh, not from the cache.
void sendIntent(const std::string& text, const char* mimeType, const std::optional<std::string>& streamFile,
                bool viaChooser) {
  JavaBridge& java = javaBridge();
  LocalRef intent = java.newObject(kIntent);
  LocalRef intentClass = java.findClass(kIntent);
  // The setters return the intent itself; their results are dropped at once.
  java.callObject(intent.get(), "setAction", kIntent,
                  {stringArg(java.getStaticString(intentClass.get(), "ACTION_SEND"))});
  java.callObject(intent.get(), "setType", kIntent, {mimeType});
  java.callObject(intent.get(), "putExtra", kIntent,
                  {stringArg(java.getStaticString(intentClass.get(), "EXTRA_TEXT")), text});
  if (streamFile) attachStream(java, intent.get(), intentClass.get(), *streamFile);
  LocalRef player = java.findClass(kPlayerClass);
  LocalRef activity = java.getStaticObject(player.get(), "currentActivity", "android.app.Activity");
  if (viaChooser) {
    LocalRef chooser =
        java.callStaticObject(intentClass.get(), "createChooser", kIntent,
                              {JArg(intent, kIntent), JArg("Share").as("java.lang.CharSequence")});
    java.callVoid(activity.get(), "startActivity", {JArg(chooser, kIntent)});
  } else {
    java.callVoid(activity.get(), "startActivity", {JArg(intent, kIntent)});
  }
}

}  // namespace

void Share::setEditorRun(bool on) { editorRunFlag = on; }
bool Share::editorRun() { return editorRunFlag; }

void Share::OnShareTextWithImage(std::string text, std::string filename, Node& rt) {
  if (editorRun()) return Log::info("Share with image");
  Routines::start(
      captureThen(captureRequest(rt), kShareFailed,
                  [this, text = std::move(text), filename = std::move(filename)](Captured image) {
                    return SaveAndShare(text, std::move(image), filename);
                  }),
      this);
}

void Share::OnSaveImage(std::string path, std::string filename) {
  if (editorRun()) return Log::info("Save image");
  Routines::start(captureThen(captureRequest(Game::instance->shareRect.deref()), kSaveFailed,
                              [this, path = std::move(path), filename = std::move(filename)](
                                  Captured image) { return Save(path, std::move(image), filename); }),
                  this);
}

void Share::OnShareSimpleText(std::string text) {
  if (editorRun()) return Log::info("Share with image");
  Routines::start(ShareAndroidText(std::move(text)), this);
}

void Share::OnShareTextWithAudio(std::string text, std::string path) {
  if (editorRun()) return Log::info("Share with audio");
  Routines::start(ShareTextAudio(std::move(text), std::move(path)), this);
}

Share::CaptureRequest Share::captureRequest(Node& rt) {
  Canvas* root = Canvas::firstActiveRoot();
  if (!root) throw Error("no active interface root to capture " + rt.path() + " from");
  return {Ref<Node>(&rt), root->node().localScale().x * rt.localScale().x};
}

RectF Share::source(const CaptureRequest& request) {
  Node& rt = request.rt.deref();
  if (ShareCard* card = rt.getComponent<ShareCard>()) card->fit();
  Vec2 size = rt.rectSize();
  float w = size.x * request.k, h = size.y * request.k;
  Vec2 pivot = UiRect::pivotOnScreen(rt);  // taken as the region's centre
  return {pivot.x - w * 0.5f, pivot.y - h * 0.5f, w, h};
}

Share::Captured Share::capture(const CaptureRequest& request) {
  RectF from = source(request);
  // The app's own layers: no toast and no ad is ever part of the picture.
  return {int(from.width), int(from.height), readAppLayers(from)};
}

RgbaImage Share::Captured::picture() const {
  RgbaImage image{width, height};
  pixels.copyTo(image, 0, 0);
  return image;
}

Routine Share::captureThen(CaptureRequest request, const char* failedKey, std::function<Routine(Captured)> next) {
  co_await WaitEndOfFrame{};  // the request's own frame, which may still change the screen
  AppLayersHold hold;         // the frame of the read keeps its app layers as it draws them
  try {
    // Only the region is kept; a wider copy would cost the frame of the read more.
    RectF area = source(request);
    Display::setAppLayersArea({area.x - 2, area.y - 2, area.width + 4, area.height + 4});
  } catch (const std::exception&) {
    // the read below meets the same trouble and says so
  }
  co_await WaitEndOfFrame{};
  Captured image;
  try {
    image = capture(request);
  } catch (const std::exception& e) {
    tellFailure(failedKey, "the screen could not be read", e);
    co_return;
  }
  Routines::start(next(std::move(image)), this);
}

Routine Share::SaveAndShare(std::string text, Captured image, std::string filename) {
  co_await WaitEndOfFrame{};
  std::string file;
  try {
    file = SharedFolder::newFile(filename, ".png").string();
  } catch (const std::exception& e) {
    tellFailure(kShareFailed, "no folder to share the picture from", e);
    co_return;
  }
  BackgroundWork::Task written = BackgroundWork::run(
      [image = std::move(image), file] { DataFolder::writeFileAtomic(file, encodePng(image.picture())); });
  while (!written.ready()) co_await WaitEndOfFrame{};
  try {
    written.get();
    sendIntent(text, "image/*", file, true);
    SharedFolder::prune();
  } catch (const std::exception& e) {
    tellFailure(kShareFailed, "the picture could not be shared", e);
    co_return;
  }
  if (!Application::hasShareSheet()) tell("shared_desktop");
}

// Below API level 29 the gallery is a folder that needs WRITE_EXTERNAL_STORAGE granted at run
// time: asked once through the permission helper, whose answer comes on the main loop.
Routine Share::Save(std::string path, Captured image, std::string filename) {
  co_await WaitEndOfFrame{};
  auto png = std::make_shared<std::vector<uint8_t>>();
  BackgroundWork::Task encoded =
      BackgroundWork::run([image = std::move(image), png] { *png = encodePng(image.picture()); });
  bool asked = false;
  try {
    asked = androidApiLevel() < MEDIA_STORE_API_LEVEL && !Permission::isGranted(Permission::Kind::WriteStorage);
  } catch (const std::exception& e) {
    tellFailure(kSaveFailed, "the picture could not be saved", e);
    co_return;
  }
  if (asked) {
    auto answer = std::make_shared<std::optional<bool>>();
    Permission::request([answer] { *answer = true; }, [answer] { *answer = false; },
                        Permission::Kind::WriteStorage);
    while (!*answer) co_await WaitEndOfFrame{};
    if (!**answer) {
      Log::error("Share: the picture was not saved: the permission to write the pictures folder was refused");
      tell(kSaveFailed);
      co_return;
    }
  }
  while (!encoded.ready()) co_await WaitEndOfFrame{};
  try {
    encoded.get();
    SaveImageToGallery(std::move(*png), filename, path);
  } catch (const std::exception& e) {
    tellFailure(kSaveFailed, "the picture could not be saved", e);
    co_return;
  }
  VToast::Show(LanguageController::GetString("saved_to") + " " + picturesFolderText(path), "");
}

Routine Share::ShareAndroidText(std::string text) {
  co_await WaitEndOfFrame{};
  sendIntent(text, "image/*", std::nullopt, false);  // the image share's type, nothing attached
}

// The sound goes out as a copy in the shared folder, the one place another app may read from.
Routine Share::ShareTextAudio(std::string text, std::string path) {
  co_await WaitEndOfFrame{};
  std::filesystem::path copy = sharedFolder() / std::filesystem::path(path).filename();
  if (auto bytes = DataFolder::readFile(path)) DataFolder::writeFileAtomic(copy, *bytes);
  sendIntent(text, "audio/*", copy.string(), false);
}

// ---- Android's gallery and the current activity ----

GlobalRef Share::_activity;
const bool Share::staticsRegistered_ = (Scene::addStaticReset([] { _activity.reset(); }), true);

JObject Share::Activity() {
  if (!_activity) {
    JavaBridge& java = javaBridge();
    LocalRef player = java.findClass(kPlayerClass);
    LocalRef activity = java.getStaticObject(player.get(), "currentActivity", "android.app.Activity");
    _activity = java.newGlobalRef(activity.get());
  }
  return _activity.get();
}

std::optional<std::string> Share::SaveImageToGallery(const RgbaImage& texture2D, const std::string& title,
                                                     const std::string& description) {
  return SaveImageToGallery(encodePng(texture2D), title, description);
}

std::optional<std::string> Share::SaveImageToGallery(std::vector<uint8_t> png, const std::string& title,
                                                     const std::string& description) {
  JavaBridge& java = javaBridge();
  if (androidApiLevel() >= MEDIA_STORE_API_LEVEL) return insertIntoMediaStore(std::move(png), title, description);
  // The handles go out of scope in reverse order, also when a call throws: resolver, then class.
  LocalRef media = java.findClass(MediaStoreImagesMediaClass);
  LocalRef resolver = java.callObject(Activity(), "getContentResolver", "android.content.ContentResolver");
  LocalRef bitmap = PngToAndroidBitmap(std::move(png));
  auto uri = java.callStaticString(media.get(), "insertImage",
                                   {JArg(resolver, "android.content.ContentResolver"),
                                    JArg(bitmap, "android.graphics.Bitmap"), title, description});
  if (!uri) throw Error("the gallery did not take the picture " + title);
  return uri;
}

// From API level 29 insertImage is deprecated and re-encodes as JPEG: the PNG bytes go in as they
// are, into Pictures/<app>/, hidden from the gallery (IS_PENDING) until they are all written.
std::optional<std::string> Share::insertIntoMediaStore(std::vector<uint8_t> png, const std::string& title,
                                                       const std::string& description) {
  JavaBridge& java = javaBridge();
  LocalRef columns = java.findClass("android.provider.MediaStore$Images$ImageColumns");
  auto column = [&](const char* name) { return stringArg(java.getStaticString(columns.get(), name)); };
  LocalRef integers = java.findClass("java.lang.Integer");
  auto integer = [&](int32_t v) { return java.callStaticObject(integers.get(), "valueOf", "java.lang.Integer", {v}); };
  LocalRef environment = java.findClass("android.os.Environment");
  std::string folder = java.getStaticString(environment.get(), "DIRECTORY_PICTURES").value_or("Pictures") + description;

  LocalRef values = java.newObject("android.content.ContentValues");
  java.callVoid(values.get(), "put", {column("DISPLAY_NAME"), title});
  java.callVoid(values.get(), "put", {column("MIME_TYPE"), "image/png"});
  java.callVoid(values.get(), "put", {column("RELATIVE_PATH"), folder});
  java.callVoid(values.get(), "put", {column("DESCRIPTION"), description});
  LocalRef pending = integer(1);
  java.callVoid(values.get(), "put", {column("IS_PENDING"), JArg(pending, "java.lang.Integer")});

  LocalRef media = java.findClass(MediaStoreImagesMediaClass);
  LocalRef collection = java.getStaticObject(media.get(), "EXTERNAL_CONTENT_URI", "android.net.Uri");
  LocalRef resolver = java.callObject(Activity(), "getContentResolver", "android.content.ContentResolver");
  LocalRef item = java.callObject(resolver.get(), "insert", "android.net.Uri",
                                  {JArg(collection, "android.net.Uri"), JArg(values, "android.content.ContentValues")});
  if (item.isNull()) throw Error("the gallery did not take the picture " + title);
  try {
    LocalRef out = java.callObject(resolver.get(), "openOutputStream", "java.io.OutputStream", {JArg(item, "android.net.Uri")});
    if (out.isNull()) throw Error("the gallery gave no place to write the picture " + title);
    java.callVoid(out.get(), "write", {std::move(png)});
    java.callVoid(out.get(), "close");
    java.callVoid(values.get(), "clear");
    LocalRef done = integer(0);
    java.callVoid(values.get(), "put", {column("IS_PENDING"), JArg(done, "java.lang.Integer")});
    java.callInt(resolver.get(), "update",
                 {JArg(item, "android.net.Uri"), JArg(values, "android.content.ContentValues"), nullptr,
                  JArg(JObject{}, "java.lang.String[]")});
  } catch (...) {
    try {  // no half-written entry stays behind
      java.callInt(resolver.get(), "delete", {JArg(item, "android.net.Uri"), nullptr, JArg(JObject{}, "java.lang.String[]")});
    } catch (const std::exception& e) {
      Log::error(std::string("cannot remove the unfinished gallery entry: ") + e.what());
    }
    throw;
  }
  return java.callString(item.get(), "toString");
}

LocalRef Share::Texture2DToAndroidBitmap(const RgbaImage& texture2D) { return PngToAndroidBitmap(encodePng(texture2D)); }

LocalRef Share::PngToAndroidBitmap(std::vector<uint8_t> png) {
  JavaBridge& java = javaBridge();
  LocalRef factory = java.findClass("android.graphics.BitmapFactory");
  auto count = int32_t(png.size());
  return java.callStaticObject(factory.get(), "decodeByteArray", "android.graphics.Bitmap",
                               {std::move(png), int32_t(0), count});
}

}  // namespace gb
