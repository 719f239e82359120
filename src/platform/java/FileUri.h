#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace gb {

// java.io.File paths and the file: URIs that Android's Uri.fromFile makes of them.

// The path as new File(path).getAbsolutePath() gives it: repeated slashes collapsed, a trailing
// slash dropped, a relative path put under the working folder.
std::string javaAbsolutePath(std::string_view path);

// "file://" + the path, every byte but letters, digits, "_-!.~'()*" and "/" written as %XX
// (UTF-8 bytes, upper-case hex).
std::string fileUriOf(std::string_view absolutePath);

// The decoded path of a file: URI; nullopt for another scheme, a host part or a broken escape.
std::optional<std::string> pathOfFileUri(std::string_view uri);

}  // namespace gb
