/*
 * Emulates on the desktop the Android Java classes listed in classes(): each is a HostClass whose
 * methods run C++ lambdas on the HostObject types below. Newly made objects pass through number_
 * before the caller gets them, while intents, gallery entries, vibrations and media entries are
 * kept in the AndroidWorld. A picture reaches the gallery in one step through insertImage, or
 * through insert, openOutputStream, write, close and an update of is_pending to 0, in that order.
 * Failures meant for the Java side are thrown as JavaThrow. Many lambdas capture this, so the
 * world must outlive the class table.
 */
#include "platform/java/AndroidWorld.h"

#include <exception>
#include <map>

#include "platform/Error.h"
#include "platform/RecordLimit.h"
#include "platform/device/Log.h"
#include "platform/java/FileUri.h"
#include "platform/java/PlayerClass.h"
#include "platform/java/PropertiesFile.h"

namespace gb {
namespace {

constexpr const char* kActionSend = "android.intent.action.SEND";
constexpr const char* kActionChooser = "android.intent.action.CHOOSER";
constexpr const char* kExtraText = "android.intent.extra.TEXT";
constexpr const char* kExtraStream = "android.intent.extra.STREAM";

constexpr const char* kString = "java.lang.String";
constexpr const char* kIntent = "android.content.Intent";

// Serves both as a plain intent and as a chooser around another one. The optional members keep
// "not set" apart from an empty text.
struct IntentObject : HostObject {
  IntentObject() : HostObject(kIntent) {}
  std::string toString() const override {
    // A picture share prints as "Intent { act=android.intent.action.SEND typ=image/png (has
    // extras) }". startActivity puts this text into its exception when it refuses an intent.
    std::string s = "Intent {";
    if (action) s += " act=" + *action;
    if (type) s += " typ=" + *type;
    if (!extras.empty() || chooserTarget) s += " (has extras)";
    return s + " }";
  }

  std::optional<std::string> action;
  std::optional<std::string> type;
  std::map<std::string, HostValue> extras;
  std::shared_ptr<IntentObject> chooserTarget;  // set on a chooser
  std::optional<std::string> chooserTitle;
  int32_t flags = 0;
  std::optional<std::string> clipUri;
};

struct UriObject : HostObject {
  explicit UriObject(std::string t) : HostObject("android.net.Uri"), text(std::move(t)) {}
  std::string toString() const override { return text; }
  std::string text;
};

struct FileObject : HostObject {
  explicit FileObject(std::string p) : HostObject("java.io.File"), path(std::move(p)) {}
  std::string toString() const override { return path; }
  std::string path;  // absolute, normalised as java.io.File does
};

struct ContentValuesObject : HostObject {
  ContentValuesObject() : HostObject("android.content.ContentValues") {}
  std::map<std::string, HostValue> values;
};

// A boxed int, needed because ContentValues.put takes an Integer object; intValue unwraps it
// again.
struct IntegerObject : HostObject {
  explicit IntegerObject(int32_t v) : HostObject("java.lang.Integer"), value(v) {}
  std::string toString() const override { return std::to_string(value); }
  int32_t value;
};

struct ClipDataObject : HostObject {
  explicit ClipDataObject(std::string u) : HostObject("android.content.ClipData"), uri(std::move(u)) {}
  std::string uri;
};

// Collects the written bytes until close hands them to the media entry. It holds the entry's id
// and not a pointer, so an entry deleted while the stream is open is simply not found at close.
struct OutputStreamObject : HostObject {
  explicit OutputStreamObject(int64_t id) : HostObject("java.io.OutputStream"), mediaId(id) {}
  int64_t mediaId;
  std::vector<uint8_t> bytes;
  bool closed = false;
};

// Holds a finished record, so playing the effect only has to copy it into the list of vibrations.
struct EffectObject : HostObject {
  explicit EffectObject(VibrationRecord r) : HostObject("android.os.VibrationEffect"), record(std::move(r)) {}
  VibrationRecord record;
};

// Carries the decoder's result from decodeByteArray to insertImage, which stores the PNG bytes
// inside it.
struct BitmapObject : HostObject {
  explicit BitmapObject(DecodedBitmap b) : HostObject("android.graphics.Bitmap"), bitmap(std::move(b)) {}
  DecodedBitmap bitmap;
};

// A null text and a null reference both read "null", as Java prints them. Other kinds of value,
// such as numbers, give "?".
std::string valueText(const HostValue& v) {
  if (auto* text = std::get_if<std::optional<std::string>>(&v)) return text->value_or("null");
  if (auto* object = std::get_if<ObjectPtr>(&v)) return *object ? (*object)->toString() : "null";
  return "?";
}

// A Java string may be null, so HostValue holds it as an optional; an empty optional is Java's
// null.
HostValue stringValue(std::string s) { return std::optional<std::string>(std::move(s)); }

using Body = std::function<HostValue(HostCall&)>;

HostMethod method(const char* name, std::vector<std::string> params, const char* returns, Body body) {
  return {name, false, std::move(params), returns, std::move(body)};
}

HostMethod staticMethod(const char* name, std::vector<std::string> params, const char* returns, Body body) {
  return {name, true, std::move(params), returns, std::move(body)};
}

// Constructors go by the JVM name <init> and are declared void, yet their body returns the new
// object.
HostMethod constructor(std::vector<std::string> params, Body body) {
  return {"<init>", false, std::move(params), "void", std::move(body)};
}

// The lambda keeps only the pointer, so value must stay alive as long as the table does; the
// callers pass literals or constants.
HostField constant(const char* name, const char* value, int since = 1) {
  return {name, kString, [value] { return stringValue(value); }, since};
}

HostField intConstant(const char* name, int32_t value) {
  return {name, "int", [value] { return HostValue{value}; }};
}

// setAction, setType, putExtra: change the intent and return it.
HostMethod intentSetter(const char* name, std::vector<std::string> params,
                        std::function<void(IntentObject&, HostCall&)> change) {
  return method(name, std::move(params), kIntent, [change](HostCall& call) -> HostValue {
    // The cast is unchecked and relies on the method being called on an Intent. Returning self
    // lets the app chain its setters.
    change(static_cast<IntentObject&>(*call.self), call);
    return call.self;
  });
}

void putExtra(IntentObject& intent, HostCall& call) {
  // A null key is stored under "null", and a second value for the same key replaces the first.
  intent.extras[textArg(call.args[0]).value_or("null")] = call.args[1];
}

// An entry's URI is this text plus a slash and its id, which idOf below takes apart again.
constexpr const char* kImagesCollection = "content://media/external/images/media";
constexpr int32_t kGrantRead = 1;  // Intent.FLAG_GRANT_READ_URI_PERMISSION

// What a phone of API level `sdk` has of the classes: the later ones are missing, as on that phone.
std::vector<HostClass> availableAt(std::vector<HostClass> all, int sdk) {
  // At level 25, for example, VibrationEffect and the vibrate overload that takes it both
  // disappear, since each is marked 26. Members are filtered only in the classes that remain.
  std::erase_if(all, [sdk](const HostClass& c) { return c.since > sdk; });
  for (HostClass& c : all) {
    std::erase_if(c.methods, [sdk](const HostMethod& m) { return m.since > sdk; });
    std::erase_if(c.staticFields, [sdk](const HostField& f) { return f.since > sdk; });
  }
  return all;
}

// A timing pattern as Android checks it: off, on, off, ... milliseconds, none negative, and a
// repeat index inside it or -1.
void checkPattern(const std::vector<int64_t>& pattern, int32_t repeat, const char* badRepeat) {
  // The size is made signed because -1 compared as size_t would become the largest value and be
  // refused. An empty pattern accepts only -1. The exception's class is a parameter since the two
  // callers report a bad index differently.
  if (repeat < -1 || repeat >= int64_t(pattern.size()))
    throw JavaThrow{badRepeat, "repeat index " + std::to_string(repeat)};
  for (int64_t t : pattern)
    if (t < 0) throw JavaThrow{"java.lang.IllegalArgumentException", "negative timing in the pattern"};
}

}  // namespace

// album_ reads config_, the member, because the parameter has been moved from by then. Members are
// initialised in declaration order, so config_ has to be declared before album_.
AndroidWorld::AndroidWorld(AndroidHostConfig config, std::function<ObjectPtr(ObjectPtr)> number)
    : config_(std::move(config)), number_(std::move(number)), album_(config_.picturesFolder / "Glimmerbox") {
  // Filling in the default here lets decodeByteArray call the decoder without testing it.
  if (!config_.decoder) config_.decoder = decodePngHeader;
  // These three objects are made once and handed out again on each request, so the app gets the
  // same resolver and vibrator every time. Only the activity can be replaced later.
  activity_ = number_(std::make_shared<HostObject>("android.app.Activity"));
  resolver_ = number_(std::make_shared<HostObject>("android.content.ContentResolver"));
  vibrator_ = number_(std::make_shared<HostObject>("android.os.Vibrator"));
}

AndroidWorld::~AndroidWorld() = default;

void AndroidWorld::replaceCurrentActivity() {
  // The currentActivity field reads activity_ on each access and so gives the new object from now
  // on. A reference taken earlier still points to the old one.
  activity_ = number_(std::make_shared<HostObject>("android.app.Activity"));
}

void AndroidWorld::setClipboardHook(std::function<void(const std::string&)> hook) {
  // deliver looks the hook up at each share, so a new one applies from the next share on, and an
  // empty function turns the copying off.
  config_.clipboard = std::move(hook);
}

void AndroidWorld::setImageViewerHook(std::function<void(const std::filesystem::path&)> hook) {
  config_.imageViewer = std::move(hook);
}

void AndroidWorld::clearRecords() {
  // Only the records are dropped. Media entries, the id counter and the picture files stay, so
  // URIs given out earlier keep their meaning.
  intents_.clear();
  gallery_.clear();
  vibrations_.clear();
}

std::vector<HostClass> AndroidWorld::classes() {
  // The entries without members are here as names, for use in signatures and as supertypes.
  std::vector<HostClass> all = {
      {"java.lang.CharSequence", {}, {}, {}},
      {kString, {"java.lang.CharSequence"}, {}, {}},
      {"java.lang.Class", {}, {}, {}},
      {"android.os.Parcelable", {}, {}, {}},
      {"android.content.Context", {}, {}, {}},
      {"android.graphics.Bitmap", {"android.os.Parcelable"}, {}, {}},
      intentClass(),
      activityClass(),
      vibratorClass(),
      vibrationEffectClass(),
  };
  all.push_back({"java.lang.Integer",
                 {},
                 {staticMethod("valueOf", {"int"}, "java.lang.Integer",
                               [this](HostCall& c) -> HostValue {
                                 // Makes a new object on each call, so equal numbers do not share
                                 // one.
                                 return number_(std::make_shared<IntegerObject>(std::get<int32_t>(c.args[0])));
                               })},
                 {}});
  all.push_back(contentValuesClass());
  all.push_back(contentResolverClass());
  all.push_back({"java.io.OutputStream",
                 {},
                 {method("write", {"byte[]"}, "void",
                         [](HostCall& c) -> HostValue {
                           auto& out = static_cast<OutputStreamObject&>(*c.self);
                           // Writing to a closed stream fails because its bytes have already been
                           // handed over.
                           if (out.closed) throw JavaThrow{"java.io.IOException", "Stream closed"};
                           const auto& bytes = bytesArg(c.args[0]);
                           // Appends, so a picture may arrive in several writes.
                           out.bytes.insert(out.bytes.end(), bytes.begin(), bytes.end());
                           return {};
                         }),
                  method("close", {}, "void",
                         [this](HostCall& c) -> HostValue {
                           auto& out = static_cast<OutputStreamObject&>(*c.self);
                           // Only the first close copies the bytes, and a repeated close does
                           // nothing. The stream has to be closed before is_pending is set to 0,
                           // since publish reads the bytes from the entry.
                           if (!out.closed) {
                             out.closed = true;
                             if (auto it = media_.find(out.mediaId); it != media_.end()) it->second.bytes = out.bytes;
                           }
                           return {};
                         })},
                 {}});
  all.push_back({"android.content.ClipData",
                 {"android.os.Parcelable"},
                 {staticMethod("newRawUri", {"java.lang.CharSequence", "android.net.Uri"}, "android.content.ClipData",
                               [this](HostCall& c) -> HostValue {
                                 // The label in the first argument is not kept; startActivity
                                 // passes on only the URI.
                                 return number_(std::make_shared<ClipDataObject>(
                                     requiredObject<UriObject>(c.args[1])->text));
                               })},
                 {},
                 11});
  all.push_back({"androidx.core.content.FileProvider",
                 {},
                 {staticMethod("getUriForFile", {"android.content.Context", kString, "java.io.File"},
                               "android.net.Uri", [this](HostCall& c) { return providerUri(c); })},
                 {}});
  all.push_back({"android.os.Environment", {}, {}, {constant("DIRECTORY_PICTURES", "Pictures")}});
  // RELATIVE_PATH and IS_PENDING carry level 29, so an older phone lacks these fields and the app
  // has to take the insertImage route there.
  all.push_back({"android.provider.MediaStore$MediaColumns",
                 {},
                 {},
                 {constant("DISPLAY_NAME", "_display_name"), constant("MIME_TYPE", "mime_type"),
                  constant("RELATIVE_PATH", "relative_path", 29), constant("IS_PENDING", "is_pending", 29)}});
  all.push_back({"android.provider.MediaStore$Images$ImageColumns",
                 {"android.provider.MediaStore$MediaColumns"},
                 {},
                 {constant("DESCRIPTION", "description")}});
  // SDK_INT is read from the same configuration value that filters the table, so the level the app
  // sees agrees with the classes it finds.
  all.push_back({"android.os.Build$VERSION",
                 {},
                 {},
                 {{"SDK_INT", "int", [this] { return HostValue{int32_t(config_.sdkInt)}; }, 4}}});
  all.push_back({"android.net.Uri",
                 {"android.os.Parcelable"},
                 {method("toString", {}, kString,
                         [](HostCall& c) -> HostValue { return stringValue(c.self->toString()); }),
                  staticMethod("fromFile", {"java.io.File"}, "android.net.Uri",
                               [this](HostCall& c) -> HostValue {
                                 // Only the path is turned into a URI; the file need not exist.
                                 auto file = requiredObject<FileObject>(c.args[0]);
                                 return number_(std::make_shared<UriObject>(fileUriOf(file->path)));
                               })},
                 {}});
  all.push_back({"java.io.File",
                 {},
                 {constructor({kString},
                              [this](HostCall& c) -> HostValue {
                                // The path is made absolute on construction, so later steps such
                                // as the prefix test in providerUri can compare it as text.
                                std::string path = javaAbsolutePath(requiredText(c.args[0]));
                                return number_(std::make_shared<FileObject>(path));
                              }),
                  method("exists", {}, "boolean",
                         [](HostCall& c) -> HostValue {
                           // The error_code overload answers false on a file system error where
                           // the other one would throw.
                           std::error_code ec;
                           return std::filesystem::exists(static_cast<FileObject&>(*c.self).path, ec);
                         })},
                 {}});
  all.push_back({"android.graphics.BitmapFactory",
                 {},
                 {staticMethod("decodeByteArray", {"byte[]", "int", "int"}, "android.graphics.Bitmap",
                               [this](HostCall& c) { return decodeByteArray(c); })},
                 {}});
  // EXTERNAL_CONTENT_URI makes a new Uri on each read. This works because insert compares the text
  // of the URI and not the object.
  all.push_back(
      {"android.provider.MediaStore$Images$Media",
       {"android.provider.MediaStore$Images$ImageColumns"},
       {staticMethod("insertImage",
                     {"android.content.ContentResolver", "android.graphics.Bitmap", kString, kString},
                     kString, [this](HostCall& c) { return insertImage(c); })},
       {{"EXTERNAL_CONTENT_URI", "android.net.Uri",
         [this] { return HostValue{number_(std::make_shared<UriObject>(kImagesCollection))}; }}}});
  all.push_back({"com.qz.mylibrary.Clazz",
                 {},
                 {staticMethod("getVar", {"android.app.Activity", kString}, kString,
                               [this](HostCall& c) { return getVar(c); })},
                 {}});
  // The lambda reads activity_ when the field is accessed, not when the table is built, so
  // replaceCurrentActivity needs no new table.
  HostField activity{"currentActivity", "android.app.Activity", [this] { return HostValue{activity_}; }};
  all.push_back({kPlayerClass, {}, {}, {activity}});
  // Filtering comes last so that it covers all entries added above.
  return availableAt(std::move(all), config_.sdkInt);
}

HostClass AndroidWorld::intentClass() {
  return {kIntent,
          {"android.os.Parcelable"},
          {
              constructor(
                  {}, [this](HostCall&) -> HostValue { return number_(std::make_shared<IntentObject>()); }),
              intentSetter("setAction", {kString},
                           [](IntentObject& i, HostCall& c) { i.action = textArg(c.args[0]); }),
              intentSetter("setType", {kString},
                           [](IntentObject& i, HostCall& c) { i.type = textArg(c.args[0]); }),
              intentSetter("putExtra", {kString, kString}, putExtra),
              intentSetter("putExtra", {kString, "android.os.Parcelable"}, putExtra),
              intentSetter("addFlags", {"int"},
                           [](IntentObject& i, HostCall& c) { i.flags |= std::get<int32_t>(c.args[0]); }),
              {"setClipData", false, {"android.content.ClipData"}, "void",
               [](HostCall& c) -> HostValue {
                 // A null argument removes a clip set earlier.
                 auto clip = std::dynamic_pointer_cast<ClipDataObject>(objectArg(c.args[0]));
                 static_cast<IntentObject&>(*c.self).clipUri =
                     clip ? std::optional<std::string>(clip->uri) : std::nullopt;
                 return {};
               },
               16},
              staticMethod("createChooser", {kIntent, "java.lang.CharSequence"}, kIntent,
                           [this](HostCall& c) -> HostValue {
                             // The chooser shares the wrapped intent and does not copy it, so
                             // changes made to that intent before startActivity still count.
                             auto chooser = std::make_shared<IntentObject>();
                             chooser->action = kActionChooser;
                             chooser->chooserTarget =
                                 std::dynamic_pointer_cast<IntentObject>(objectArg(c.args[0]));
                             chooser->chooserTitle = textArg(c.args[1]);
                             return number_(chooser);
                           }),
          },
          {constant("ACTION_SEND", kActionSend), constant("EXTRA_TEXT", kExtraText),
           constant("EXTRA_STREAM", kExtraStream), intConstant("FLAG_GRANT_READ_URI_PERMISSION", kGrantRead)}};
}

HostClass AndroidWorld::activityClass() {
  return {"android.app.Activity",
          {"android.content.Context"},
          {method("startActivity", {kIntent}, "void", [this](HostCall& c) { return startActivity(c); }),
           method("getContentResolver", {}, "android.content.ContentResolver",
                  [this](HostCall&) -> HostValue { return resolver_; }),
           method("getSystemService", {kString}, "java.lang.Object",
                  [this](HostCall& c) -> HostValue {
                    // Any service other than the vibrator is answered with null.
                    return requiredText(c.args[0]) == "vibrator" ? vibrator_ : ObjectPtr{};
                  })},
          {}};
}

// As on Android there is no vibrate(): a vibration always says how long it lasts.
HostClass AndroidWorld::vibratorClass() {
  // The methods below all end in this lambda, which adds one record and returns the empty value of
  // a void method. Nothing is timed or played here.
  auto record = [this](VibrationRecord r) {
    keepRecord(vibrations_, std::move(r));
    return HostValue{};
  };
  return {
      "android.os.Vibrator",
      {},
      {method("vibrate", {"long"}, "void",
              [record](HostCall& c) {
                int64_t ms = std::get<int64_t>(c.args[0]);
                // Zero is refused as well as negative durations.
                if (ms <= 0)
                  throw JavaThrow{"java.lang.IllegalArgumentException",
                                  "a vibration must last longer than 0 ms"};
                return record({VibrationRecord::Kind::OneShot, ms, {}, -1});
              }),
       method("vibrate", {"long[]", "int"}, "void",
              [record](HostCall& c) {
                const auto& pattern = longsArg(c.args[0]);
                int32_t repeat = std::get<int32_t>(c.args[1]);
                // The check comes before the record, so a refused pattern leaves no trace in the
                // list.
                checkPattern(pattern, repeat, "java.lang.ArrayIndexOutOfBoundsException");
                return record({VibrationRecord::Kind::Pattern, 0, pattern, repeat});
              }),
       {"vibrate", false, {"android.os.VibrationEffect"}, "void",
        [record](HostCall& c) {
          auto effect = std::dynamic_pointer_cast<EffectObject>(objectArg(c.args[0]));
          if (!effect) throw JavaThrow{"java.lang.IllegalArgumentException", "effect must not be null"};
          // The record is copied, so the same effect can be played repeatedly and adds an entry
          // each time.
          return record(effect->record);
        },
        26},
       method("cancel", {}, "void",
              [record](HostCall&) {
                // A cancel is an entry of its own, so its place in the list shows which vibrations
                // came before it.
                return record({VibrationRecord::Kind::Cancel, 0, {}, -1});
              })},
      {}};
}

HostClass AndroidWorld::vibrationEffectClass() {
  auto make = [this](VibrationRecord r) -> HostValue {
    // Marks the record as made through VibrationEffect, which tells it apart from one made by the
    // older vibrate overloads.
    r.effect = true;
    return number_(std::make_shared<EffectObject>(std::move(r)));
  };
  return {"android.os.VibrationEffect",
          {"android.os.Parcelable"},
          {staticMethod("createOneShot", {"long", "int"}, "android.os.VibrationEffect",
                        [make](HostCall& c) {
                          int64_t ms = std::get<int64_t>(c.args[0]);
                          int32_t amplitude = std::get<int32_t>(c.args[1]);
                          if (ms <= 0) throw JavaThrow{"java.lang.IllegalArgumentException", "timing must be positive"};
                          // Accepts -1, the default amplitude, and 1 to 255; 0 is refused. The
                          // amplitude is checked but does not go into the record.
                          if (amplitude != -1 && (amplitude < 1 || amplitude > 255))
                            throw JavaThrow{"java.lang.IllegalArgumentException",
                                            "amplitude must be between 1 and 255 or DEFAULT_AMPLITUDE"};
                          return make({VibrationRecord::Kind::OneShot, ms, {}, -1});
                        }),
           staticMethod("createWaveform", {"long[]", "int"}, "android.os.VibrationEffect",
                        [make](HostCall& c) {
                          const auto& pattern = longsArg(c.args[0]);
                          int32_t repeat = std::get<int32_t>(c.args[1]);
                          checkPattern(pattern, repeat, "java.lang.IllegalArgumentException");
                          return make({VibrationRecord::Kind::Pattern, 0, pattern, repeat});
                        })},
          {{"DEFAULT_AMPLITUDE", "int", [] { return HostValue{int32_t(-1)}; }}},
          26};
}

// Unwraps a chooser, checks the intent, copies its contents as text, records it and then delivers
// it. A throw before the record leaves the list of intents unchanged.
HostValue AndroidWorld::startActivity(HostCall& call) {
  auto intent = requiredObject<IntentObject>(call.args[0]);
  SentIntent sent;
  std::shared_ptr<IntentObject> shared = intent;
  // The action is an optional, so an intent without one compares unequal here and is then refused
  // below.
  if (intent->action == kActionChooser) {
    shared = intent->chooserTarget;
    sent.chooserTitle = intent->chooserTitle.value_or("");
  }
  // A chooser around nothing leaves shared null, so the message then describes the chooser itself.
  if (!shared || shared->action != kActionSend)
    throw JavaThrow{"android.content.ActivityNotFoundException",
                    "No Activity found to handle " + (shared ? shared : intent)->toString()};
  sent.action = *shared->action;
  sent.type = shared->type.value_or("");
  sent.flags = shared->flags;
  sent.clipUri = shared->clipUri;
  for (auto& [name, value] : shared->extras) {
    sent.extras[name] = valueText(value);
    // From API level 24 StrictMode stops a file: URI from leaving the app.
    auto uri = std::get_if<ObjectPtr>(&value);
    // Only a Uri object is tested, so plain text that begins with "file:" may be shared. rfind
    // with position 0 is a prefix test.
    if (config_.sdkInt >= 24 && uri && std::dynamic_pointer_cast<UriObject>(*uri) &&
        sent.extras[name].rfind("file:", 0) == 0)
      throw JavaThrow{"android.os.FileUriExposedException",
                      sent.extras[name] + " exposed beyond app through Intent.getExtras()"};
  }
  // Recorded before delivery: deliver logs a failing desktop hook and goes on, so the record
  // stands whatever the desktop does.
  keepRecord(intents_, sent);
  deliver(sent);
  return {};
}

// FileProvider.getUriForFile: a file under <data>/shared/ as content://<authority>/shared/<path>.
HostValue AndroidWorld::providerUri(HostCall& call) {
  if (!objectArg(call.args[0])) throw JavaThrow{"java.lang.NullPointerException", "no context"};
  std::string authority = requiredText(call.args[1]);
  if (authority != kFileProviderAuthority)
    throw JavaThrow{"java.lang.IllegalArgumentException",
                    "Couldn't find meta-data for provider with authority " + authority};
  std::string path = requiredObject<FileObject>(call.args[2])->path;
  // The closing slash keeps a neighbouring folder whose name merely starts with the shared
  // folder's name from matching. A path with "/../" in it is refused because it could lead out of
  // the folder despite the matching prefix.
  std::string root = javaAbsolutePath((config_.dataFolder / kSharedFolder).string()) + "/";
  if (path.rfind(root, 0) != 0 || path.find("/../") != std::string::npos)
    throw JavaThrow{"java.lang.IllegalArgumentException", "Failed to find configured root that contains " + path};
  std::string encoded = fileUriOf("/" + std::string(kSharedFolder) + "/" + path.substr(root.size())).substr(7);
  return number_(std::make_shared<UriObject>("content://" + authority + encoded));
}

// The reverse of providerUri, giving the file behind a content URI. A URI with another authority
// or folder has no result.
std::optional<std::filesystem::path> AndroidWorld::servedFile(const std::string& uri) const {
  std::string prefix = "content://" + std::string(kFileProviderAuthority) + "/" + kSharedFolder + "/";
  if (uri.rfind(prefix, 0) != 0) return std::nullopt;
  // The remainder is dressed up as a file URI so that pathOfFileUri can undo the escaping.
  auto relative = pathOfFileUri("file:///" + uri.substr(prefix.size()));
  if (!relative) return std::nullopt;
  // The leading slash has to go, because joining an absolute path with operator/ would discard the
  // data folder.
  return config_.dataFolder / kSharedFolder / relative->substr(1);
}

// A desktop has no share sheet: the text goes to the clipboard and an attached picture is opened.
void AndroidWorld::deliver(const SentIntent& sent) {
  // Errors from the desktop hooks end here in the log, so the app's startActivity call still
  // succeeds.
  try {
    // The text is handled first and on its own, so it is copied even when the picture is missing
    // or refused below.
    if (auto text = sent.extras.find(kExtraText); text != sent.extras.end() && config_.clipboard)
      config_.clipboard(text->second);
    auto stream = sent.extras.find(kExtraStream);
    // Returns silently when there is no attachment, no viewer (as when headless) or a type that is
    // not an image; these are ordinary cases and not errors.
    if (stream == sent.extras.end() || !config_.imageViewer || sent.type.rfind("image/", 0) != 0) return;
    // Without the grant flag a receiving app could not read the content URI, so the picture is not
    // opened here either and the log says why.
    if (!(sent.flags & kGrantRead)) {
      Log::error("share: the receiving app may not read " + stream->second + " (no read grant)");
      return;
    }
    auto path = servedFile(stream->second);
    std::error_code ec;
    if (path && std::filesystem::exists(*path, ec))
      config_.imageViewer(*path);
    else
      Log::error("share: the attached picture " + stream->second + " cannot be opened");
  } catch (const std::exception& e) {
    Log::error(std::string("share: handing the shared content to the desktop failed: ") + e.what());
  }
}

HostClass AndroidWorld::contentValuesClass() {
  // One body serves both overloads, since text and Integer objects are stored alike as HostValue.
  // A later put under the same key replaces the value.
  auto put = [](HostCall& c) -> HostValue {
    static_cast<ContentValuesObject&>(*c.self).values[requiredText(c.args[0])] = c.args[1];
    return {};
  };
  return {"android.content.ContentValues",
          {"android.os.Parcelable"},
          {constructor({}, [this](HostCall&) -> HostValue { return number_(std::make_shared<ContentValuesObject>()); }),
           method("put", {kString, kString}, "void", put),
           method("put", {kString, "java.lang.Integer"}, "void", put),
           method("clear", {}, "void",
                  [](HostCall& c) -> HostValue {
                    // Lets the app reuse one object: after an insert it can clear the values and
                    // put only is_pending for the update.
                    static_cast<ContentValuesObject&>(*c.self).values.clear();
                    return {};
                  })},
          {}};
}

namespace {
// A missing key and a Java null both give an empty result, so the callers need only one default.
std::optional<std::string> textValue(const ContentValuesObject& v, const std::string& key) {
  auto it = v.values.find(key);
  return it == v.values.end() ? std::nullopt : textArg(it->second);
}
// An empty result means the key is missing or its value is null. update depends on telling this
// apart from a stored 0.
std::optional<int32_t> intValue(const ContentValuesObject& v, const std::string& key) {
  auto it = v.values.find(key);
  if (it == v.values.end()) return std::nullopt;
  auto number = std::dynamic_pointer_cast<IntegerObject>(objectArg(it->second));
  return number ? std::optional<int32_t>(number->value) : std::nullopt;
}
}  // namespace

// The media store's images: an insert makes an entry (pending while IS_PENDING is 1), the
// picture is written through openOutputStream, and an update of IS_PENDING to 0 publishes it.
HostClass AndroidWorld::contentResolverClass() {
  // The entry's id in content://media/external/images/media/<id>; -1 for any other URI.
  auto idOf = [](const HostValue& uri) -> int64_t {
    // ".../images/media/7" gives 7. The collection's own URI lacks the final slash of the prefix
    // and gives -1.
    std::string text = requiredObject<UriObject>(uri)->text;
    std::string prefix = std::string(kImagesCollection) + "/";
    return text.rfind(prefix, 0) == 0 ? std::atoll(text.c_str() + prefix.size()) : -1;
  };
  // Finds the entry behind a URI or throws, so its callers need no test of their own.
  auto mediaOf = [this, idOf](const HostValue& uri) -> Media& {
    auto it = media_.find(idOf(uri));
    if (it == media_.end())
      throw JavaThrow{"java.io.FileNotFoundException", "No item at " + requiredObject<UriObject>(uri)->text};
    return it->second;
  };
  return {
      "android.content.ContentResolver",
      {},
      {method("insert", {"android.net.Uri", "android.content.ContentValues"}, "android.net.Uri",
              [this](HostCall& c) -> HostValue {
                if (requiredObject<UriObject>(c.args[0])->text != kImagesCollection)
                  throw JavaThrow{"java.lang.UnsupportedOperationException", "Unknown URI"};
                auto& values = *requiredObject<ContentValuesObject>(c.args[1]);
                Media m;
                // Missing values fall back to an empty title and description, the plain
                // "Pictures/" folder and not pending.
                m.title = textValue(values, "_display_name").value_or("");
                m.description = textValue(values, "description").value_or("");
                m.folder = textValue(values, "relative_path").value_or("Pictures/");
                m.pending = intValue(values, "is_pending").value_or(0) != 0;
                // Only the start of the folder is tested. The check comes before an id is taken,
                // so a refused insert leaves neither an entry nor a gap in the ids.
                if (m.folder.rfind("Pictures", 0) != 0 && m.folder.rfind("DCIM", 0) != 0)
                  throw JavaThrow{"java.lang.IllegalArgumentException",
                                  "Primary directory of " + m.folder + " not allowed; allowed directories are [DCIM, Pictures]"};
                // insertImage draws from the same counter, so the two routes cannot give out the
                // same URI.
                int64_t id = nextMediaId_++;
                media_[id] = m;
                return number_(std::make_shared<UriObject>(std::string(kImagesCollection) + "/" + std::to_string(id)));
              }),
       method("openOutputStream", {"android.net.Uri"}, "java.io.OutputStream",
              [this, mediaOf, idOf](HostCall& c) -> HostValue {
                // Called only for its exception: an unknown URI fails here and not later, at
                // close.
                mediaOf(c.args[0]);
                return number_(std::make_shared<OutputStreamObject>(idOf(c.args[0])));
              }),
       method("update", {"android.net.Uri", "android.content.ContentValues", kString, "java.lang.String[]"}, "int",
              [this, mediaOf](HostCall& c) -> HostValue {
                Media& m = mediaOf(c.args[0]);
                auto& values = *requiredObject<ContentValuesObject>(c.args[1]);
                // Publishes only when the values hold is_pending with 0 and the entry is still
                // pending, so repeating the update does not store the picture twice.
                if (auto pending = intValue(values, "is_pending"); pending && *pending == 0 && m.pending) {
                  m.pending = false;
                  publish(m, requiredObject<UriObject>(c.args[0])->text);
                }
                // Reports one updated row even when the values changed nothing.
                return int32_t(1);
              }),
       method("delete", {"android.net.Uri", kString, "java.lang.String[]"}, "int",
              [this, idOf](HostCall& c) -> HostValue {
                // erase returns how many entries it removed, 0 or 1, which is the row count Java
                // expects. A published picture keeps its file and its gallery record.
                return int32_t(media_.erase(idOf(c.args[0])));
              })},
      {}};
}

// An entry the gallery shows: its picture becomes a file of the album its folder names.
void AndroidWorld::publish(Media& m, const std::string& uri) {
  // "Pictures/Trip/" becomes "Trip/" and then, without the trailing slash, "Trip" under the
  // pictures folder. "Pictures" has no slash, so sub is empty and the pictures folder itself is
  // used. The first part is dropped whatever it is, so "DCIM/Trip" ends in the same place.
  std::string sub = m.folder.substr(m.folder.find('/') == std::string::npos ? m.folder.size() : m.folder.find('/') + 1);
  while (!sub.empty() && sub.back() == '/') sub.pop_back();
  Gallery album(sub.empty() ? config_.picturesFolder : config_.picturesFolder / sub);
  // Tested before storing, so bytes that are not a PNG leave no file behind.
  if (!decodePngHeader(m.bytes)) throw JavaThrow{"java.io.IOException", "the written picture is not a PNG"};
  auto file = album.store(m.title, m.bytes);
  std::vector<uint8_t>().swap(m.bytes);  // the picture lives in its file now (`= {}` keeps the capacity)
  keepRecord(gallery_, GalleryEntry{m.title, m.description, file, uri});
}

HostValue AndroidWorld::decodeByteArray(HostCall& call) {
  const auto& data = bytesArg(call.args[0]);
  int32_t offset = std::get<int32_t>(call.args[1]);
  int32_t length = std::get<int32_t>(call.args[2]);
  // The sum is made in 64 bits: an offset of 10 with a length of 2147483647 would overflow int32_t
  // and could pass the test.
  if (offset < 0 || length < 0 || int64_t(data.size()) < int64_t(offset) + length)
    throw JavaThrow{"java.lang.ArrayIndexOutOfBoundsException",
                    "offset " + std::to_string(offset) + " and length " + std::to_string(length) + " in " +
                        std::to_string(data.size()) + " bytes"};
  // The span is only a view, so the decoder sees the requested part of the array without a copy.
  auto bitmap = config_.decoder(std::span(data).subspan(size_t(offset), size_t(length)));
  if (!bitmap) return ObjectPtr{};  // not a picture: BitmapFactory answers null
  return number_(std::make_shared<BitmapObject>(std::move(*bitmap)));
}

// Like MediaStore, a failure is logged and answered with null rather than thrown.
HostValue AndroidWorld::insertImage(HostCall& call) {
  std::string title = textArg(call.args[2]).value_or("");
  std::string description = textArg(call.args[3]).value_or("");
  // The missing arguments below are thrown as Error inside the try, so they take the same way out
  // as a failed store: a log line and null.
  try {
    if (!objectArg(call.args[0])) throw Error("no content resolver");
    auto bitmap = std::dynamic_pointer_cast<BitmapObject>(objectArg(call.args[1]));
    if (!bitmap) throw Error("no bitmap");
    if (!decodePngHeader(bitmap->bitmap.png)) throw Error("the bitmap does not hold a PNG picture");
    auto file = album_.store(title, bitmap->bitmap.png);
    // The id is taken only once the file is stored. No media entry is made for it, so
    // openOutputStream and update do not find this URI.
    std::string uri = "content://media/external/images/media/" + std::to_string(nextMediaId_++);
    keepRecord(gallery_, GalleryEntry{title, description, file, uri});
    return stringValue(uri);
  } catch (const std::exception& e) {
    Log::error(std::string("Failed to insert image: ") + e.what());
    return std::optional<std::string>();
  }
}

HostValue AndroidWorld::getVar(HostCall& call) {
  // Read outside the try, so an exception about the key itself reaches the app unchanged. The
  // activity argument is not used.
  std::string key = requiredText(call.args[1]);
  try {
    // The property is looked up on each call, with no copy kept in this class. A std::exception
    // from the lookup becomes a Java IOException with the same message.
    return stringValue(readProperty(config_.dataFolder / "plugin.properties", key));
  } catch (const std::exception& e) {
    throw JavaThrow{"java.io.IOException", e.what()};
  }
}

}  // namespace gb
