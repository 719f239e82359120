#pragma once
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/java/HostRecords.h"

namespace gb::test {

// The real Android API as android/api-signatures.txt describes it (generated from Debian's
// sources of the Android framework), for checking the Java calls the app makes.
class AndroidApi {
 public:
  struct Member {
    enum class Kind { Constructor, Method, Field } kind = Kind::Method;
    std::string name;                 // "<init>" for constructors
    std::vector<std::string> params;  // Java type names; none for fields
    std::string type;                 // result or field type; "void" for constructors
    bool isStatic = false;
    int since = 1;                     // API level
    std::vector<std::string> permissions;
  };
  struct Class {
    std::string name;  // binary name: "android.provider.MediaStore$Images$Media"
    std::string kind;  // "class", "abstract", "final", "interface"
    bool nestedStatic = false;
    bool library = false;  // bundled with the app rather than part of the platform
    int since = 1;
    std::vector<std::string> supers;
    std::vector<Member> members;
  };
  // A member found through a class and its ancestors; `since` is the later of the member's and
  // its class's level.
  struct Found {
    const Class* owner = nullptr;
    const Member* member = nullptr;
    int since = 1;
  };

  static AndroidApi load(const std::filesystem::path& file);  // throws gb::Error naming the line
  static const AndroidApi& real();  // android/api-signatures.txt, read once

  const Class* find(const std::string& className) const;
  std::optional<Found> constructor(const std::string& className, const std::vector<std::string>& params) const;
  std::optional<Found> method(const std::string& className, const std::string& name,
                              const std::vector<std::string>& params, const std::string& result,
                              bool isStatic) const;
  std::optional<Found> field(const std::string& className, const std::string& name, const std::string& type,
                             bool isStatic) const;
  // Whether `type` may be passed where `declared` is expected (same class or an ancestor).
  bool isAssignable(const std::string& type, const std::string& declared) const;

 private:
  std::optional<Found> search(const std::string& className, Member::Kind kind, const std::string& name,
                              const std::vector<std::string>* params, const std::string& type,
                              bool isStatic) const;

  std::map<std::string, Class> classes_;
};

// The permissions the app declares in android/AndroidManifest.xml for a phone of API level `sdk`
// (a uses-permission with maxSdkVersion below it does not count).
std::vector<std::string> declaredPermissions(int sdk);

// What a phone of API level `sdk` would refuse of the calls a desktop host recorded: a class,
// constructor, method (name, parameter types, result, static or not) or static field that the
// real API does not have, or has only from a later level, or that needs a permission not in
// `permissions`. The app's own classes and the maker's plug-in are not the platform's and are
// left out; failed calls are left out. One line per problem.
std::vector<std::string> apiProblems(const AndroidApi& api, const std::vector<JavaCallRecord>& calls, int sdk,
                                     const std::vector<std::string>& permissions);

}  // namespace gb::test
