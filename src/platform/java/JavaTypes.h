#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace gb {

// Java type names as written in source ("int", "long[]", "android.content.Intent",
// "android.provider.MediaStore$Images$Media") in the forms JNI asks for.
std::string jniClassName(std::string_view className);  // "android/content/Intent", for FindClass
std::string jniDescriptor(std::string_view javaType);  // "I", "[J", "Landroid/content/Intent;"
// "(Ljava/lang/String;I)V"; throws gb::Error for an empty or malformed type name.
std::string jniMethodSignature(const std::vector<std::string>& params, std::string_view result);

}  // namespace gb
