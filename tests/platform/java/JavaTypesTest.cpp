/*
 * Checks how Java type names are turned into JNI descriptors, class names and method signatures,
 * and that names which cannot be turned into one throw Error.
 */
#include <gtest/gtest.h>

#include "platform/Error.h"
#include "platform/java/JavaTypes.h"

namespace gb {
namespace {

TEST(JavaTypesTest, TypeNamesBecomeJniDescriptors) {
  struct Case {
    const char* type;
    const char* descriptor;
  };
  for (const Case& c : std::vector<Case>{
           {"int", "I"},
           {"long", "J"},
           {"boolean", "Z"},
           {"void", "V"},
           {"byte[]", "[B"},
           {"long[][]", "[[J"},
           {"java.lang.String", "Ljava/lang/String;"},
           {"android.provider.MediaStore$Images$Media", "Landroid/provider/MediaStore$Images$Media;"}}) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(jniDescriptor(c.type), c.descriptor);
  }
  EXPECT_EQ(jniClassName("android.content.Intent"), "android/content/Intent");
  // The parts join without separators: "long[]" gives [J, "int" gives I, and the result "void"
  // gives V after the parenthesis.
  EXPECT_EQ(jniMethodSignature({"long[]", "int"}, "void"), "([JI)V");
}

TEST(JavaTypesTest, MalformedNamesAreErrors) {
  for (const char* bad : {"", "java/lang/String", ".x", "a b", "void[]"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(jniDescriptor(bad), Error);
  }
  // void is good as a result, as above, but not as a parameter.
  EXPECT_THROW(jniMethodSignature({"void"}, "int"), Error);
}

}  // namespace
}  // namespace gb
