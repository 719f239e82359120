/*
 * Builds the strings JNI lookups take out of Java type names as written in source, each function
 * resting on the one before. Malformed names end in an Error instead of a broken signature.
 */
#include "platform/java/JavaTypes.h"

#include "platform/Error.h"

namespace gb {
namespace {

char primitiveCode(std::string_view type) {
  if (type == "void") return 'V';
  if (type == "boolean") return 'Z';
  if (type == "byte") return 'B';
  if (type == "char") return 'C';
  if (type == "short") return 'S';
  if (type == "int") return 'I';
  if (type == "long") return 'J';
  if (type == "float") return 'F';
  if (type == "double") return 'D';
  return 0;
}

}  // namespace

std::string jniClassName(std::string_view className) {
  // A slash, semicolon or bracket left in the name would change how the finished descriptor is
  // parsed, so already converted names are refused too.
  if (className.empty() || className.front() == '.' || className.back() == '.' ||
      className.find_first_of("/;[] ") != std::string_view::npos)
    throw Error("not a Java class name: \"" + std::string(className) + "\"");
  std::string out(className);
  for (char& c : out)
    if (c == '.') c = '/';
  return out;
}

std::string jniDescriptor(std::string_view javaType) {
  std::string prefix;
  // "long[][]" loses two pairs of brackets and becomes "[[J"; a bare "[]" is not stripped and
  // fails in jniClassName.
  while (javaType.size() > 2 && javaType.substr(javaType.size() - 2) == "[]") {
    prefix += '[';
    javaType.remove_suffix(2);
  }
  if (char code = primitiveCode(javaType)) {
    if (code == 'V' && !prefix.empty()) throw Error("no array of void");
    return prefix + code;
  }
  return prefix + "L" + jniClassName(javaType) + ";";
}

std::string jniMethodSignature(const std::vector<std::string>& params, std::string_view result) {
  std::string out = "(";
  for (auto& p : params) {
    if (p == "void") throw Error("a parameter cannot be void");
    out += jniDescriptor(p);
  }
  return out + ")" + jniDescriptor(result);
}

}  // namespace gb
