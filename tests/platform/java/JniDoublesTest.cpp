#ifdef GB_HAVE_JNI
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "platform/java/AndroidApi.h"
#include "platform/java/JniTestVm.h"

namespace gb {
namespace {

// The classes that java/ declares as doubles of the platform's, with their binary names; nesting
// is read from the indentation of the declaration.
std::vector<std::string> doubledClasses() {
  static const std::regex declaration(R"(^( *)(?:public |protected |private )?(?:static )?(?:abstract |final )?(?:class|interface) (\w+))");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::filesystem::path(GB_SOURCE_DIR) / "java")) {
    if (entry.path().extension() != ".java") continue;
    std::string package = std::filesystem::relative(entry.path().parent_path(), std::filesystem::path(GB_SOURCE_DIR) / "java").string();
    std::replace(package.begin(), package.end(), '/', '.');
    std::vector<std::string> outer;  // the enclosing classes, one a nesting level
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) {
      std::smatch m;
      if (!std::regex_search(line, m, declaration)) continue;
      size_t depth = m[1].length() / 2;
      outer.resize(std::min(outer.size(), depth));
      std::string name = outer.empty() ? package + "." + std::string(m[2]) : outer.back() + "$" + std::string(m[2]);
      outer.push_back(name);
      names.push_back(name);
    }
  }
  return names;
}

// A double of another kind than the real class would accept calls that the phone cannot make
// (constructing an abstract class, subclassing a final one), so the kinds must agree. The suite
// name says Jni: sanitizer builds let the JVM handle its own signals in such tests.
TEST(JniDoublesTest, EveryDoubleIsOfTheKindOfTheRealClass) {
  constexpr int32_t kStatic = 0x8, kFinal = 0x10, kInterface = 0x200, kAbstract = 0x400;
  test::JniSession jni;
  JniBridge& java = jni.bridge();
  const test::AndroidApi& api = test::AndroidApi::real();
  int compared = 0;
  for (const std::string& name : doubledClasses()) {
    const test::AndroidApi::Class* real = api.find(name);
    if (!real) continue;  // our own classes and the maker's plug-in
    SCOPED_TRACE(name);
    LocalRef cls = java.findClass(name);
    int32_t modifiers = java.callInt(cls.get(), "getModifiers");
    std::string kind = (modifiers & kInterface) ? "interface"
                       : (modifiers & kAbstract) ? "abstract"
                       : (modifiers & kFinal)    ? "final"
                                                 : "class";
    EXPECT_EQ(kind, real->kind);
    EXPECT_EQ((modifiers & kStatic) != 0, real->nestedStatic);
    ++compared;
  }
  EXPECT_GE(compared, 10);
}

}  // namespace
}  // namespace gb
#endif
