#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace gb {

// What the desktop Android host was asked and what it did, kept for tests and the state dump.

struct JavaCallRecord {
  enum class Kind { FindClass, NewObject, Call, StaticCall, StaticField };

  Kind kind = Kind::Call;
  std::string className;              // the class named, or the class of the call's target
  std::string member;                 // method or field; "<init>" for constructors; empty for FindClass
  std::vector<std::string> argTypes;  // as in the signature: "java.lang.String", "long[]", ...
  std::string resultType;             // "void", "boolean", "int", "java.lang.String" or a class
  std::string result;                 // the value as text: "true", "null", a URI; empty for void
  std::string error;                  // empty when the call succeeded

  std::string signature() const;  // JNI form: "(Ljava/lang/String;)Landroid/content/Intent;"
};

// An intent that an activity was started with. For a chooser, the intent it offers.
struct SentIntent {
  std::string action;
  std::string type;
  std::map<std::string, std::string> extras;  // name -> value as text (a Uri's text, ...)
  std::optional<std::string> chooserTitle;    // none when sent without a chooser
  int32_t flags = 0;                          // Intent.addFlags
  std::optional<std::string> clipUri;         // the URI of the intent's ClipData
};

struct GalleryEntry {
  std::string title;        // as given; a null title is empty
  std::string description;  // as given; a null description is empty
  std::filesystem::path file;
  std::string uri;  // "content://media/external/images/media/<n>"
};

struct VibrationRecord {
  enum class Kind { OneShot, Pattern, Cancel };

  Kind kind = Kind::OneShot;
  int64_t milliseconds = 0;      // OneShot
  std::vector<int64_t> pattern;  // Pattern: off, on, off, ... in milliseconds
  int32_t repeat = -1;           // Pattern: index to repeat from, -1 for once
  bool effect = false;           // made through android.os.VibrationEffect (API level 26 and later)
};

}  // namespace gb
