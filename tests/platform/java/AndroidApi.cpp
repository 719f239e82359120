/*
 * Loads a text listing of Android classes into a map and checks recorded Java calls against it. In
 * load, a class line opens the class to which the following member lines are added. The lookups
 * share search, which walks from a class up through its supers, and apiProblems turns each record
 * into one lookup before comparing API level and permissions. Results point into the map, so they
 * are valid only while the AndroidApi they came from lives.
 */
#include "platform/java/AndroidApi.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "platform/Error.h"

namespace gb::test {
namespace {

// Empty items are dropped, so an empty text gives an empty list, as the parameter list "()" needs.
std::vector<std::string> splitList(const std::string& text) {  // "a,b" without spaces
  std::vector<std::string> items;
  std::stringstream in(text);
  for (std::string item; std::getline(in, item, ',');)
    if (!item.empty()) items.push_back(item);
  return items;
}

// Reads the trailing "since=N", "perm=A,B" and flags of a line.
void readTags(std::istringstream& in, int& since, std::vector<std::string>* permissions, AndroidApi::Class* cls) {
  // Unknown tags are passed over, and since keeps its default when no tag sets it. Reading stops
  // just behind ":", where a class line goes on with its supers: in "class a.B class since=5 :
  // a.C,a.D" the next word is "a.C,a.D".
  for (std::string tag; in >> tag;) {
    if (tag.rfind("since=", 0) == 0) since = std::stoi(tag.substr(6));
    else if (tag.rfind("perm=", 0) == 0 && permissions) *permissions = splitList(tag.substr(5));
    else if (cls && tag == "static") cls->nestedStatic = true;
    else if (cls && tag == "library") cls->library = true;
    else if (tag == ":") break;
  }
}

}  // namespace

const AndroidApi& AndroidApi::real() {
  // Loaded on the first call. If load throws, the static stays uninitialised and the next call
  // tries again.
  static const AndroidApi api = load(std::filesystem::path(GB_SOURCE_DIR) / "android" / "api-signatures.txt");
  return api;
}

AndroidApi AndroidApi::load(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw Error("cannot read " + file.string());
  AndroidApi api;
  // Points into the map, whose elements stay in place when others are added, so it remains valid
  // until the next class line moves it on.
  Class* current = nullptr;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string what;
    words >> what;
    try {
      if (what == "class") {
        Class cls;
        words >> cls.name >> cls.kind;
        readTags(words, cls.since, nullptr, &cls);
        std::string supers;
        words >> supers;
        // A lone "-" means no supers, and so does a line that ends before them.
        if (supers != "-") cls.supers = splitList(supers);
        // std::move is only a cast here, so cls.name is still intact when it serves as the key. A
        // class listed twice replaces the earlier entry together with its members.
        current = &(api.classes_[cls.name] = std::move(cls));
        continue;
      }
      if (!current) throw Error("a member before any class");
      Member m;
      std::string scope, params;
      // A constructor line carries only parameters. Name and type are filled in with the values
      // that constructor() searches for, and the empty scope leaves it non-static.
      if (what == "ctor") {
        m.kind = Member::Kind::Constructor;
        m.name = "<init>";
        m.type = "void";
        words >> params;
      } else if (what == "method") {
        words >> scope >> m.name >> params >> m.type;
      } else if (what == "field") {
        m.kind = Member::Kind::Field;
        words >> scope >> m.name >> m.type;
      } else {
        throw Error("unknown entry " + what);
      }
      if (m.kind != Member::Kind::Field) {
        // The size test comes first because front and back need a non-empty string and size() - 2
        // would wrap around below 2.
        if (params.size() < 2 || params.front() != '(' || params.back() != ')') throw Error("no parameter list");
        m.params = splitList(params.substr(1, params.size() - 2));
      }
      m.isStatic = scope == "static";
      readTags(words, m.since, &m.permissions, nullptr);
      current->members.push_back(std::move(m));
    } catch (const std::exception& e) {
      // Also catches what std::stoi throws on a bad level, so that every failure names the file
      // and line.
      throw Error(file.string() + ":" + std::to_string(number) + ": " + e.what());
    }
  }
  return api;
}

const AndroidApi::Class* AndroidApi::find(const std::string& className) const {
  auto it = classes_.find(className);
  return it == classes_.end() ? nullptr : &it->second;
}

std::optional<AndroidApi::Found> AndroidApi::search(const std::string& className, Member::Kind kind,
                                                     const std::string& name,
                                                     const std::vector<std::string>* params,
                                                     const std::string& type, bool isStatic) const {
  // Breadth first, so a class's own members are tried before inherited ones. The seen set keeps an
  // interface reached by two ways from being searched twice and ends the walk even if supers form
  // a circle. Names that are not listed are skipped.
  std::vector<std::string> todo{className};
  std::set<std::string> seen;
  while (!todo.empty()) {
    std::string next = todo.front();
    todo.erase(todo.begin());
    const Class* cls = find(next);
    if (!cls || !seen.insert(next).second) continue;
    for (const Member& m : cls->members)
      if (m.kind == kind && m.name == name && m.isStatic == isStatic && m.type == type &&
          (!params || m.params == *params))
        return Found{cls, &m, std::max(m.since, cls->since)};
    if (kind == Member::Kind::Constructor) break;  // constructors are not inherited
    todo.insert(todo.end(), cls->supers.begin(), cls->supers.end());
  }
  return std::nullopt;
}

std::optional<AndroidApi::Found> AndroidApi::constructor(const std::string& className,
                                                          const std::vector<std::string>& params) const {
  return search(className, Member::Kind::Constructor, "<init>", &params, "void", false);
}

std::optional<AndroidApi::Found> AndroidApi::method(const std::string& className, const std::string& name,
                                                     const std::vector<std::string>& params,
                                                     const std::string& result, bool isStatic) const {
  return search(className, Member::Kind::Method, name, &params, result, isStatic);
}

std::optional<AndroidApi::Found> AndroidApi::field(const std::string& className, const std::string& name,
                                                    const std::string& type, bool isStatic) const {
  // Fields have no parameters, and the null pointer tells search to leave that comparison out.
  return search(className, Member::Kind::Field, name, nullptr, type, isStatic);
}

bool AndroidApi::isAssignable(const std::string& type, const std::string& declared) const {
  // Object is accepted before the lookup, so the answer also holds for types that are not listed,
  // such as arrays.
  if (declared == "java.lang.Object" || type == declared) return true;
  const Class* cls = find(type);
  if (!cls) return false;
  for (const std::string& s : cls->supers)
    if (isAssignable(s, declared)) return true;
  return false;
}

std::vector<std::string> declaredPermissions(int sdk) {
  std::ifstream in(std::filesystem::path(GB_SOURCE_DIR) / "android" / "AndroidManifest.xml");
  std::stringstream text;
  text << in.rdbuf();
  std::string manifest = text.str();
  // [^>]* also matches line breaks, so an element spread over several lines is found whole. Its
  // attributes are then searched one by one, which lets them stand in either order.
  static const std::regex usesPermission(R"re(<uses-permission\b([^>]*)>)re");
  static const std::regex name(R"re(android:name="([^"]+)")re");
  static const std::regex maxSdk(R"re(android:maxSdkVersion="(\d+)")re");
  std::vector<std::string> permissions;
  for (std::sregex_iterator it(manifest.begin(), manifest.end(), usesPermission), end; it != end; ++it) {
    std::string attributes = (*it)[1];
    std::smatch n, m;
    if (!std::regex_search(attributes, n, name)) continue;
    // The limit itself still counts: with maxSdkVersion 28 the permission is declared at level 28
    // and left out at 29.
    if (std::regex_search(attributes, m, maxSdk) && std::stoi(m[1]) < sdk) continue;
    permissions.push_back(n[1]);
  }
  return permissions;
}

std::vector<std::string> apiProblems(const AndroidApi& api, const std::vector<JavaCallRecord>& calls, int sdk,
                                     const std::vector<std::string>& permissions) {
  // The prefixes end in a dot, so a package whose name merely begins with the same letters is
  // still checked.
  auto ours = [](const std::string& cls) {
    return cls.rfind("org.glimmerbox.", 0) == 0 || cls.rfind("com.qz.mylibrary.", 0) == 0;
  };
  std::vector<std::string> problems;
  // Repeated calls give the same text and are reported once, while the vector keeps the order of
  // first appearance.
  std::set<std::string> reported;
  for (const JavaCallRecord& c : calls) {
    if (!c.error.empty() || ours(c.className)) continue;
    // Builds the readable form of the call, for example "android.os.Vibrator.vibrate(long) void".
    // Fields get no parentheses, and a class lookup is the class name alone.
    std::string what = c.className;
    if (!c.member.empty()) what += "." + c.member;
    if (c.kind != JavaCallRecord::Kind::FindClass && c.kind != JavaCallRecord::Kind::StaticField) {
      std::string params;
      for (const std::string& t : c.argTypes) params += (params.empty() ? "" : ", ") + t;
      what += "(" + params + ")";
    }
    if (c.kind != JavaCallRecord::Kind::FindClass) what += " " + c.resultType;
    std::optional<AndroidApi::Found> found;
    const AndroidApi::Class* cls = api.find(c.className);
    switch (c.kind) {
      case JavaCallRecord::Kind::FindClass:
        // The member stays null for a class lookup, which makes the permission test below pass it
        // by.
        if (cls) found = AndroidApi::Found{cls, nullptr, cls->since};
        break;
      case JavaCallRecord::Kind::NewObject:
        found = api.constructor(c.className, c.argTypes);
        break;
      case JavaCallRecord::Kind::Call:
      case JavaCallRecord::Kind::StaticCall:
        found = api.method(c.className, c.member, c.argTypes, c.resultType,
                           c.kind == JavaCallRecord::Kind::StaticCall);
        break;
      case JavaCallRecord::Kind::StaticField:
        found = api.field(c.className, c.member, c.resultType, true);
        break;
    }
    std::string problem;
    // The tests go from absent to too new to not permitted, and the first that applies decides the
    // message. A method from level 26 called at 24 is reported for its level, whatever permissions
    // it needs.
    if (!found) {
      problem = what + ": not in the Android API";
    } else if (found->since > sdk) {
      problem = what + ": only from API level " + std::to_string(found->since) + ", called at " + std::to_string(sdk);
    } else if (found->member) {
      for (const std::string& p : found->member->permissions)
        if (std::find(permissions.begin(), permissions.end(), p) == permissions.end())
          problem = what + ": needs " + p + ", which the manifest does not declare at API level " + std::to_string(sdk);
    }
    if (!problem.empty() && reported.insert(problem).second) problems.push_back(problem);
  }
  return problems;
}

}  // namespace gb::test
